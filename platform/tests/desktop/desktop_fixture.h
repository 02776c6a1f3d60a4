#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <memory>
#include <string>

#include "platform/src/desktop/desktop.h"
#include "platform/tests/desktop/sample.h"
#include "tests/support/expect.h"
#include "tests/support/temp_dir.h"

namespace nimbrale::platform::test {

/// A desktop in the test's own process.
class DesktopTest : public testing::Test {
 protected:
  /// Turns the loop while another thread plays `scenario`.
  void run_during(const std::function<void()>& scenario) {
    auto player = std::async(std::launch::async, [&] {
      EXPECT_NO_THROW(scenario());
      desktop_->loop().exit(0);
    });
    must(desktop_->run());
  }

  /// Has the loop thread call `function`, and waits for its value.
  template <class Function>
  auto on_loop(Function function) {
    auto task = std::make_shared<std::packaged_task<decltype(function())()>>(function);
    auto value = task->get_future();
    desktop_->loop().post([task = std::move(task)] { (*task)(); });
    return value.get();
  }

  /// Asks for a folder on a thread of its own.
  void start_picking(const std::string& title) {
    picking_ = std::async(std::launch::async,
                          [this, title] { return desktop_->folder_dialog().pick_folder(title); });
  }

  std::optional<Path> picked() {
    if (picking_.wait_for(std::chrono::minutes(1)) != std::future_status::ready) {
      throw std::runtime_error("the folder dialog gives no answer");
    }
    return picking_.get();
  }

  static TraySettings plain_tray() {
    return {.png = std::string(kSamplePng),
            .on_menu_item = [](const std::string&) {},
            .on_left_click = [] {}};
  }

  /// An identifier that no other test process has.
  [[nodiscard]] std::string identifier() const {
    return "test.nimbrale.n" + std::to_string(std::hash<std::string>()(temp_.path().bytes()));
  }

  TempDir temp_;
  std::unique_ptr<Desktop> desktop_ = must(open_desktop());
  std::future<std::optional<Path>> picking_;
};

}  // namespace nimbrale::platform::test

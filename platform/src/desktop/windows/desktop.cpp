#include "platform/src/desktop/desktop.h"

#include <utility>

#include "platform/src/desktop/loop_folder_dialog.h"
#include "platform/src/desktop/windows/com.h"
#include "platform/src/desktop/windows/main_window.h"
#include "platform/src/desktop/windows/message_loop.h"
#include "platform/src/desktop/windows/single_instance.h"
#include "platform/src/desktop/windows/tray_icon.h"

namespace nimbrale::platform {
namespace {

class WindowsDesktop final : public Desktop {
 public:
  SystemResult<void> open() { return loop_.open(); }

  EventLoop& loop() override { return loop_; }
  Notifier& notifier() override { return tray_; }
  FolderDialog& folder_dialog() override { return folder_dialog_; }
  [[nodiscard]] PageHosting page_hosting() const override { return WebView::hosting(); }

  SystemResult<Instance> claim_instance(std::string_view identifier,
                                        std::function<void()> on_second_launch) override {
    return instance_.claim(identifier, [this, on_second_launch] { loop_.post(on_second_launch); });
  }

  WindowResult<Window*> create_window(WindowSettings settings) override {
    TRY(window_.open(std::move(settings)));
    return &window_;
  }

  SystemResult<Tray*> create_tray(TraySettings settings) override {
    TRY(tray_.open(std::move(settings)));
    return &tray_;
  }

  WindowResult<int> run() override {
    auto outcome = loop_.run();
    tray_.close();
    window_.close();
    return outcome;
  }

 private:
  ComApartment apartment_;  // First, so that it outlives every COM object.
  MessageLoop loop_;
  SingleInstance instance_;
  LoopFolderDialog folder_dialog_{loop_};
  MainWindow window_{loop_};
  TrayIcon tray_{loop_};
};

}  // namespace

SystemResult<std::unique_ptr<Desktop>> open_desktop() {
  auto desktop = std::make_unique<WindowsDesktop>();
  TRY(desktop->open());
  return desktop;
}

}  // namespace nimbrale::platform

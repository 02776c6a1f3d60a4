#pragma once

#include <gmock/gmock.h>

#include <atomic>
#include <nlohmann/json.hpp>

#include "app/src/shell.h"
#include "app/tests/support/fake_desktop.h"
#include "core/src/ipc/server.h"
#include "tests/support/expect.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_clock.h"

namespace nimbrale {

/// A shell on the fake desktop. In either mode its link is the real local channel, to a backend
/// whose answers the test chooses.
class ShellTest : public testing::Test {
 protected:
  ~ShellTest() override;

  /// What the backend answers from now on.
  void answer_with(ipc::Reply reply) { reply_.exchange(std::move(reply)); }
  void answer_with_state(const UiState& state) { answer_with(ui_state_value(state)); }

  /// The JSON form of the requests that have come since the last time.
  std::vector<Json> take_requests() { return requests_.exchange({}); }

  /// As the page would: the value, or the text of the rejection.
  TextResult<Json> invoke(const std::string& command, const Json& arguments = Json::object());

  /// The two halves of `invoke`; `command` serves as the call's identifier.
  void post_call(const std::string& command, const Json& arguments = Json::object());
  TextResult<Json> await_answer(const std::string& command);

  LogCapture log_;
  TempDir temp_;
  TestClock clock_;
  FakeDesktop desktop_;
  Workers workers_;
  Shell shell_{{temp_.path(), "https://cloud.example", "PC-1", link::Service{temp_.path()},
                Kind::Poste, clock_},
               desktop_,
               desktop_,
               desktop_,
               desktop_,
               workers_};

  /// The backend answers nothing while a test holds this.
  Guarded<ipc::Reply> reply_;
  /// The backend stops in mid-request, and the channel closes unanswered.
  std::atomic<bool> hang_up_ = false;

 private:
  ipc::Reply handle(const Request& request);

  Guarded<std::vector<Json>> requests_;
  ipc::Server service_ = must(
      ipc::start_server([this](const Request& request) { return handle(request); }, temp_.path()));
};

}  // namespace nimbrale

/*
 * Sends requests through the local channel found from the data folder, and polls the state until a
 * condition holds. Login and added folders build on both: a request first, then a wait for its
 * effect to show in the state.
 */
#include "tests/scenarios/support/service_client.h"

#include "base/src/text.h"
#include "core/src/ipc/client.h"
#include "platform/src/system/file.h"
#include "tests/support/expect.h"

namespace nimbrale {

Json ServiceClient::ask(const Request& request) const {
  return must(ipc::call(data_dir_, request, system_clock()));
}

UiState ServiceClient::wait_for(const std::function<bool(const UiState&)>& condition) const {
  TextResult<UiState> state;
  const auto is_met = [&] {
    // A failed call only counts as not yet, which lets a caller wait before the service listens.
    state = ipc::call(data_dir_, Request::State{}, system_clock()).and_then(read_ui_state);
    return state && condition(*state);
  };
  if (eventually(is_met, std::chrono::minutes(2))) return *state;
  // If the last call failed, must() throws that error instead of this one.
  throw std::runtime_error("the state stays at " + json_text(must(ui_state_value(must(state)))));
}

UiState ServiceClient::wait_until_protected() const {
  return wait_for([](const UiState& state) { return state.overall.level == "ok"; });
}

void ServiceClient::log_in(devserver::Server& server) const {
  ask(Request::LoginStart{});
  // The request above comes first, since the server can only grant a login already begun.
  if (!server.grant_login()) throw std::runtime_error("no login was begun on this server");
  wait_for([](const UiState& state) { return state.connected && state.live.running; });
}

FolderView ServiceClient::add_folder(const platform::Path& folder) const {
  ask(Request::AddFolder{folder});
  const auto is_listed = [&](const UiState& state) {
    return !state.folders.empty() && state.folders.back().local_path == folder;
  };
  return wait_for(is_listed).folders.back();
}

std::vector<std::string> ServiceClient::host_log() const {
  const std::string log = must(platform::read_file(data_dir_ / "service.log"));
  std::vector<std::string> lines;
  for (const std::string_view line : split(log, "\n")) {
    if (line.find(" nimbrale_service") == std::string_view::npos) continue;
    // Cuts the time up to the first space: "12:00:00 INFO nimbrale_service: x" gives "INFO
    // nimbrale_service: x".
    const std::string_view after_time = line.substr(line.find(' '));
    lines.emplace_back(trim_start(after_time, " "));
  }
  return lines;
}

}  // namespace nimbrale

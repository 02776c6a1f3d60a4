/*
 * Sums up the folders as JSON and posts it to the server when due. `report_status` decides on the
 * caller's thread, then a worker sends the text and records a success in `report_`. That lock is
 * not held during the network call, so `in_flight` is what keeps a second send from starting.
 */
#include "core/src/backend/status_report.h"

#include "base/src/scope_exit.h"
#include "core/src/api/json/codec.h"
#include "engine/src/sync/names.h"

namespace nimbrale {
namespace {

constexpr std::int64_t kChangedSecs = 30;
constexpr std::int64_t kUnchangedSecs = 900;
constexpr std::int64_t kRetrySecs = 60;

bool can_reach_server(const UiState& state) {
  const Live& live = state.live;
  return state.connected && !live.auth_lost && !live.offline_since && !live.engine_error;
}

Json folder_report(const FolderView& folder) {
  return {{"name", folder.name},
          {"remote_path", folder.remote_path},
          {"local_path", folder.local_path.display()},
          {"state", folder_state_text(folder.state)},
          {"files", folder.files},
          {"bytes", folder.bytes},
          {"error_count", folder.error_count},
          {"pending_deletions", folder.pending_deletions},
          {"last_success_at", *json::write(folder.last_success_at)},
          {"last_verify_at", *json::write(folder.last_verify_at)},
          {"last_error", *json::write(folder.last_error)}};
}

// `is_due` compares this text with the last accepted one to detect a change. A field that moves at
// each call, such as the current time, would make each report look changed.
std::string report_text(const UiState& state) {
  Json folders = Json::array();
  for (const FolderView& folder : state.folders) folders.push_back(folder_report(folder));
  return json_text({{"computer", safe_remote_name(state.computer)},
                    {"version", state.version},
                    {"kind", kind_text(state.kind)},
                    {"folders", std::move(folders)}});
}

}  // namespace

bool StatusReport::ReportState::is_due(const std::string& payload, std::int64_t now) {
  // If the clock is set back, a time left in the future would make the differences below negative
  // and hold reports up until the clock caught up.
  last_ok_at = past_or_never(last_ok_at, now);
  last_try_at = past_or_never(last_try_at, now);
  // With a success at 900 and a later try at 1000, nothing is sent before 1060.
  const bool last_try_failed = last_try_at > last_ok_at;
  if (in_flight || (last_try_failed && now - last_try_at < kRetrySecs)) return false;
  return now - last_ok_at >= (payload == last_payload ? kUnchangedSecs : kChangedSecs);
}

void StatusReport::report_status(const UiState& state) {
  if (!can_reach_server(state)) return;
  const std::string payload = report_text(state);
  const std::int64_t now = context_.clock.now_unix_secs();
  if (!report_.access()->is_due(payload, now)) return;
  const auto account = context_.accounts.load();
  if (!account) return;

  // Noted before the outcome is known, so that a failed send leaves it later than `last_ok_at`.
  report_.access()->last_try_at = now;
  report_.access()->in_flight = true;
  const auto sender = [this, account, payload] { send(*account, payload); };
  // No worker will lower the flag in this case, and left up it would block all later reports.
  if (!context_.workers.start("etat", sender)) report_.access()->in_flight = false;
}

void StatusReport::send(const Account& account, const std::string& payload) {
  const ScopeExit landed([this] { report_.access()->in_flight = false; });
  auto client = context_.client(account);
  if (!client) return;
  if (const auto sent = client->post_status(payload); !sent) {
    kBackendLog.debug("état non envoyé à Nimbrale : {}", sent.error().text());
    return;
  }
  const std::int64_t now = context_.clock.now_unix_secs();
  // Declared after `landed`, hence destroyed first: the lock is released before the scope exit
  // takes it again.
  const auto report = report_.access();
  report->last_payload = payload;
  report->last_ok_at = now;
}

}  // namespace nimbrale

#include "engine/src/service/loop.h"

#include <algorithm>

#include "engine/src/service/service_log.h"
#include "engine/src/sync/sync_pass.h"
#include "engine/src/sync/verify_pass.h"

namespace nimbrale {
namespace {

constexpr std::chrono::milliseconds kTick{500};
constexpr std::chrono::seconds kReloadInterval{10};
/// A server that asks for more is asked again after this all the same.
constexpr std::chrono::seconds kLongestAskedWait{3600};
/// A server that asks for less, or for a time already past, gets this: it would otherwise be asked
/// again and again at once.
constexpr std::chrono::seconds kShortestAskedWait{5};
/// While the server is out of reach, one cheap question this often tells when it is back.
constexpr std::chrono::seconds kProbeInterval{60};

// What went from the disk during the pass is still on the server, and the watcher may have missed
// it. It counts as a change: files that come and go all day must not run pass after pass.
bool left_files_behind(const EngineEvent& event) {
  const PassReport* report = nullptr;
  if (const auto* sync = std::get_if<EngineEvent::SyncFinished>(&event.what)) {
    report = &sync->report;
  } else if (const auto* verify = std::get_if<EngineEvent::VerifyFinished>(&event.what)) {
    report = &verify->report.sync;
  }
  return report != nullptr && report->vanished > 0;
}

}  // namespace

EngineLoop::EngineLoop(Engine& engine, const EngineConfig& config, EngineControl& control,
                       EngineObserver observer)
    : engine_(engine),
      config_(config),
      control_(control),
      observer_(std::move(observer)),
      watch_(engine.own_folder),
      schedule_(config.debounce, config.longest_wait, config.pass_interval) {}

void EngineLoop::tick() {
  const bool woken = control_.take_wake();
  if (woken || !last_reload_ || now() - *last_reload_ > kReloadInterval) reload_folders();
  if (woken) {
    next_probe_.reset();
    for (const Folder& folder : folders_) schedule_.wake(folder.id);
  }
  for (const FolderId id : watch_.take_changed(folders_)) schedule_.note_change(id, now());
  if (next_probe_ && now() >= *next_probe_) probe_server();

  const bool busy = run_due_folders();
  if (was_busy_ && !busy) observer_({EngineEvent::Idle{}});
  was_busy_ = busy;
}

void EngineLoop::reload_folders() {
  last_reload_ = now();
  if (auto folders = engine_.index.folders()) folders_ = std::move(*folders);
  for (const FolderId id : watch_.follow(folders_)) schedule_.make_due(id);
}

bool EngineLoop::run_due_folders() {
  // Out of reach, the server is asked about only by the probe.
  if (next_probe_) return false;
  bool ran = false;
  for (const Folder& folder : folders_) {
    if (control_.stop_token().stop_requested()) break;
    // Counted before the look at the restores that run: one that begins from then on, before the
    // pass has even looked at the disk, is seen by the pass.
    const std::uint64_t restores = control_.restores_begun(folder.id);
    // It stays due, and the restore's end wakes the engine.
    if (control_.is_restoring(folder.id)) continue;
    const Schedule::Due due = schedule_.due(folder.id, now());
    if (due == Schedule::Due::No) continue;
    ran = true;
    if (run_folder(folder.id, restores, due == Schedule::Due::Timer) == Next::Tick) break;
  }
  return ran;
}

EngineLoop::Next EngineLoop::run_folder(FolderId id, std::uint64_t restores, bool timer_due) {
  schedule_.note_start(id);
  const std::optional<Folder> folder = engine_.index.folder(id).value_or(std::nullopt);
  if (!folder) return Next::Folder;

  kServiceLog.debug("passe de synchronisation folder={} full={}", id, timer_due);
  observer_({EngineEvent::PassStarted{id}});
  const auto finished = run_pass(*folder, restores, timer_due);
  if (!finished && finished.error().is<EngineError::Cancelled>()) {
    const bool for_a_restore = control_.restores_begun(id) != restores;
    if (control_.stop_token().stop_requested() || !for_a_restore) return Next::Tick;
    // Whether or not the restore is over, the pass runs again when none writes into the folder.
    schedule_.make_due(id);
    return Next::Folder;
  }
  if (!finished) return back_off(id, finished.error());
  next_probe_.reset();
  observer_(*finished);
  schedule_.note_success(id, now());
  if (left_files_behind(*finished)) schedule_.note_change(id, now());
  return Next::Folder;
}

EngineResult<EngineEvent> EngineLoop::run_pass(const Folder& folder, std::uint64_t restores,
                                               bool timer_due) {
  const PassContext pass{
      engine_, folder, control_.stop_token(),
      [this](const Activity& activity) { observer_({activity}); },
      [this, id = folder.id, restores] { return control_.restores_begun(id) != restores; }};
  const std::optional<DeletionAnswer> confirmed = control_.take_confirmation(folder.id);
  if (!confirmed && timer_due && verify_due(folder)) {
    VerifyReport report = TRY(verify_pass(pass, config_.verify_budget));
    return EngineEvent{EngineEvent::VerifyFinished{std::move(report), folder.id}};
  }
  PassReport report = TRY(sync_pass(pass, confirmed));
  return EngineEvent{EngineEvent::SyncFinished{std::move(report), folder.id}};
}

EngineLoop::Next EngineLoop::back_off(FolderId id, const EngineError& error) {
  kServiceLog.warn("dossier {} : {}", id, error.text());
  // A wait is as long as the server asks, and no longer: it is no failure, whose back-off grows.
  if (const auto asked = error.asked_wait()) {
    const auto delay = std::clamp(*asked, kShortestAskedWait, kLongestAskedWait);
    for (const Folder& folder : folders_) schedule_.hold_until(folder.id, now() + delay);
    observer_({EngineEvent::Failed{error.user_message(), error.kind(), id, delay}});
    return Next::Tick;
  }

  std::chrono::seconds delay = schedule_.note_failure(id, now());
  if (error.kind() == FailureKind::Network) {
    // A folder that the server cannot read fails at every try, while the rest is answered.
    if (server_answers()) {
      observer_({EngineEvent::Failed{error.user_message(), FailureKind::Other, id, delay}});
      return Next::Folder;
    }
    next_probe_ = now() + kProbeInterval;
    delay = std::min(delay, kProbeInterval);
  }
  observer_({EngineEvent::Failed{error.user_message(), error.kind(), id, delay}});
  if (!error.is_fatal()) return Next::Folder;

  for (const Folder& other : folders_) {
    if (other.id != id) schedule_.postpone(other.id, now() + delay);
  }
  return Next::Tick;
}

// Each folder backs off further at each failure, but a server that is back gets its passes within
// a minute: the user was told that the changes go as soon as it answers.
void EngineLoop::probe_server() {
  if (folders_.empty()) {
    next_probe_.reset();
    return;
  }
  auto answered = engine_.cloud.probe("");
  if (!answered && answered.error().is_server_fault()) {
    next_probe_ = now() + kProbeInterval;
    observer_({EngineEvent::Failed{answered.error().user_message(), FailureKind::Network,
                                   folders_.front().id, kProbeInterval}});
    return;
  }
  kServiceLog.info("Nimbrale répond de nouveau");
  next_probe_.reset();
  for (const Folder& folder : folders_) schedule_.wake(folder.id);
}

// Asked of the account's own root, which every folder lies under and none can take down alone.
bool EngineLoop::server_answers() const {
  const auto answered = engine_.cloud.probe("");
  return answered || !answered.error().is_server_fault();
}

// Until a pass has gone through the whole folder, its first copy is not over: a check would have
// the server re-hash all that was sent before the rest is sent, at every start.
bool EngineLoop::verify_due(const Folder& folder) const {
  if (!folder.last_success_at) return false;
  const std::int64_t now = engine_.clock.now_unix_secs();
  return !folder.last_verify_at ||
         now - past_or_never(*folder.last_verify_at, now) >= config_.verify_interval.count();
}

void run_engine(Engine& engine, const EngineConfig& config, EngineControl& control,
                const EngineObserver& observer) {
  EngineLoop loop(engine, config, control, observer);
  const std::stop_token stop = control.stop_token();
  while (!stop.stop_requested()) {
    loop.tick();
    engine.clock.sleep_for(kTick, stop);
  }
}

}  // namespace nimbrale

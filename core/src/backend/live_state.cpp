/*
 * Keeps what the engine and a restore are doing, for others to read as a copy. A run takes an id
 * from begin_run and passes it with its events, and what comes under an older id is dropped. A
 * restore is kept apart from the run's state and laid over it in copy(), so neither overwrites the
 * other.
 */
#include "core/src/backend/live_state.h"

#include <array>
#include <utility>

#include "base/src/overloaded.h"

namespace nimbrale {
namespace {

Current current_of(const Activity& activity) {
  // Indexed by the activity's action, so the order must match its values; `at` throws for one
  // beyond the last entry.
  constexpr std::array kActions{"scan", "upload", "delete", "verify"};
  return {kActions.at(activity.action), activity.rel, activity.done, activity.total};
}

// The current item goes too, as it belonged to the pass before.
void set_busy(Live& live, std::optional<FolderId> folder) {
  live.busy_folder = folder;
  live.current.reset();
}

// A pass that succeeded proves that the server answers and accepts the credentials, so the
// connection troubles go for all folders, but the failure of this folder alone. The folder stays
// busy until the next pass starts or the engine is idle.
void note_success(Live& live, FolderId folder) {
  live.current.reset();
  live.offline_since.reset();
  live.retry_at.reset();
  live.wait_until.reset();
  live.auth_lost = false;
  live.failures.erase(folder);
}

void note_failure(Live& live, const EngineEvent::Failed& failed, std::int64_t now) {
  set_busy(live, std::nullopt);
  // No pass runs while the server has asked to wait: any other failure comes after the wait.
  if (failed.kind != FailureKind::Wait) live.wait_until.reset();
  if (failed.kind == FailureKind::Network) {
    // Keeps the time of the first failure. Failing at 1000 and again at 1060, each with a delay of
    // 60, leaves offline_since at 1000 and moves retry_at from 1060 to 1120.
    if (!live.offline_since) live.offline_since = now;
    live.retry_at = now + failed.retry_delay.count();
  } else if (failed.kind == FailureKind::Wait) {
    // The server is there, and only asks for time: no folder has failed.
    live.offline_since.reset();
    live.retry_at.reset();
    live.wait_until = now + failed.retry_delay.count();
    live.failures.erase(failed.folder);
  } else if (failed.kind == FailureKind::Auth) {
    live.auth_lost = true;
  } else {
    live.failures[failed.folder] = failed.message;
  }
}

}  // namespace

LiveState::RunId LiveState::begin_run() {
  const auto state = state_.access();
  // A restore under way and space_changed lie outside `live` and survive the new run.
  state->live = Live();
  state->live.running = true;
  return ++state->run;
}

void LiveState::apply(RunId run, const EngineEvent& event, std::int64_t now) {
  const auto state = state_.access();
  // An engine stopped as run 3 may still send events after run 4 has begun; they must not alter
  // what run 4 shows.
  if (state->run != run) return;
  Live& live = state->live;
  const auto finished = [&](FolderId folder, const PassReport& report) {
    note_success(live, folder);
    if (report.uploaded > 0 || report.deleted > 0) state->space_changed = true;
  };
  std::visit(
      Overloaded{
          [&](const EngineEvent::PassStarted& pass) { set_busy(live, pass.folder); },
          [&](const Activity& activity) { live.current = current_of(activity); },
          [&](const EngineEvent::SyncFinished& pass) { finished(pass.folder, pass.report); },
          [&](const EngineEvent::VerifyFinished& pass) { finished(pass.folder, pass.report.sync); },
          [&](const EngineEvent::Failed& failed) { note_failure(live, failed, now); },
          [&](const EngineEvent::Idle&) { set_busy(live, std::nullopt); },
      },
      event.what);
}

void LiveState::fail_run(RunId run, std::string reason) {
  const auto state = state_.access();
  if (state->run != run) return;
  state->live.running = false;
  // Outlasts the end_run that follows, which touches `running` alone.
  state->live.engine_error = std::move(reason);
}

void LiveState::end_run(RunId run) {
  const auto state = state_.access();
  if (state->run == run) state->live.running = false;
}

void LiveState::reset() {
  const auto state = state_.access();
  state->live = Live();
  // Without a new id, a run begun before the reset could still write into the fresh state.
  ++state->run;
}

void LiveState::begin_restore(FolderId folder) {
  state_.access()->restoring = Restoring{folder, {"restore", "", 0, 0, 0}};
}

void LiveState::note_restore(FolderId folder, const RestoreProgress& progress) {
  const auto state = state_.access();
  if (!state->restoring || state->restoring->folder != folder) return;
  state->restoring->current = {"restore", progress.rel, progress.done, progress.total,
                               progress.identical};
}

void LiveState::end_restore(FolderId folder) {
  const auto state = state_.access();
  // If a restore of another folder has taken the place since, it goes on showing.
  if (state->restoring && state->restoring->folder == folder) state->restoring.reset();
}

Live LiveState::copy() const {
  const auto state = state_.access();
  Live live = state->live;
  if (state->restoring) {
    live.busy_folder = state->restoring->folder;
    live.current = state->restoring->current;
  }
  return live;
}

void LiveState::mark_auth_lost() { state_.access()->live.auth_lost = true; }

// begin_run would clear it as well, but a restart without an account, or one that has to wait,
// begins no run yet.
void LiveState::clear_engine_error() { state_.access()->live.engine_error.reset(); }

void LiveState::forget_failure(FolderId folder) { state_.access()->live.failures.erase(folder); }

bool LiveState::take_space_changed() {
  // Read and cleared in one access, so a change is reported once and one noted just afterwards is
  // not lost.
  return std::exchange(state_.access()->space_changed, false);
}

}  // namespace nimbrale

/*
 * Runs one engine at a time on a worker thread and tracks it in a guarded slot, which callers and
 * the engine's thread both change. Stopping an engine that is still at work moves its run from
 * slot.run to slot.ending, until the thread reports back through engine_ended, which may then
 * launch a start that had to wait. The engine's events go to the live state under the run's id,
 * and commands reach it through its EngineControl.
 */
#include "core/src/backend/engine_runner.h"

#include <stdexcept>

#include "base/src/scope_exit.h"
#include "engine/src/service/loop.h"

namespace nimbrale {
namespace {

bool ends_within(const std::shared_future<void>& over, std::chrono::milliseconds limit) {
  return over.wait_for(limit) == std::future_status::ready;
}

TextResult<Engine> open_engine(BackendContext& context, const Account& account) {
  DavClient client = TRY(context.client(account));
  Index index =
      TRY(Index::open_locked(context.index_path(), context.clock).map_error(&EngineError::text));
  Engine engine(std::move(client), std::move(index), context.computer, context.clock);
  engine.own_folder = context.data_dir;
  return engine;
}

bool refuses_credentials(const EngineEvent& event) {
  const auto* failed = std::get_if<EngineEvent::Failed>(&event.what);
  return failed != nullptr && failed->kind == FailureKind::Auth;
}

void engine_thread(BackendContext& context, const Account& account, LiveState::RunId run,
                   EngineControl& control) {
  // If shutdown was requested already, the callback runs right here, and the engine is told to
  // stop before it is opened.
  const std::stop_callback on_shut_down(context.workers.stop_token(), [&] { control.stop(); });
  auto engine = open_engine(context, account);
  if (!engine) {
    kBackendLog.error("démarrage du moteur impossible : {}", engine.error());
    context.live.fail_run(run, engine.error());
    return;
  }
  run_engine(*engine, EngineConfig(), control, [&](const EngineEvent& event) {
    if (refuses_credentials(event)) control.stop();
    context.live.apply(run, event, context.clock.now_unix_secs());
  });
}

}  // namespace

EngineRunner::Hold::Hold(EngineRunner& runner) : runner_(runner) {
  // Counted before the stop, so that a start coming in between finds the hold and returns.
  ++runner_.slot_.access()->holds;
  runner_.stop(kStopLimit);
}

EngineRunner::Hold::~Hold() { --runner_.slot_.access()->holds; }

EngineRunner::RestoreInPlace::RestoreInPlace(EngineRunner& runner, FolderId folder)
    : runner_(runner), folder_(folder) {
  // Held to the end of the constructor: a run gets the folder either here or from start_in, and
  // none can start in between and miss it.
  const auto slot = runner_.slot_.access();
  slot->restoring.insert(folder_);
  if (slot->run) slot->run->control->begin_restore(folder_);
  runner_.context_.live.begin_restore(folder_);
}

EngineRunner::RestoreInPlace::~RestoreInPlace() {
  runner_.context_.live.end_restore(folder_);
  const auto slot = runner_.slot_.access();
  // Erasing by key would drop the entries of all restores of this folder. With two under way,
  // restoring() stays true until the second ends.
  slot->restoring.erase(slot->restoring.find(folder_));
  if (slot->run) slot->run->control->end_restore(folder_);
}

void EngineRunner::start() {
  const auto slot = slot_.access();
  if (slot->holds > 0 || (slot->run && !slot->run->ended)) return;
  // A second engine could not take the index while the former holds it.
  if (slot->ending) {
    slot->start_when_ended = true;
    return;
  }
  if (auto started = start_in(*slot); !started) throw std::runtime_error(started.error());
}

TextResult<void> EngineRunner::start_in(Slot& slot) {
  const auto account = context_.accounts.load();
  if (!account) return {};

  auto control = std::make_shared<EngineControl>();
  control->wake();
  for (const FolderId folder : slot.restoring) control->begin_restore(folder);
  const LiveState::RunId run = context_.live.begin_run();
  // The slot is still held here, so a thread that ends at once waits in engine_ended until
  // slot.run is set, and can then mark it as ended.
  auto over = context_.workers.start("moteur", [this, account, run, control] {
    // However the thread ends, the state must stop saying that the folders are being protected.
    const ScopeExit ended([&] {
      context_.live.end_run(run);
      engine_ended(run);
    });
    // The engine is a local of engine_thread, so it is destroyed before `ended` reports that a new
    // one may start.
    engine_thread(context_, *account, run, *control);
  });
  if (!over) {
    context_.live.end_run(run);
    return fail("fil du moteur : " + over.error());
  }
  slot.run = Run{run, std::move(control), over->share()};
  return {};
}

void EngineRunner::engine_ended(LiveState::RunId run) {
  const auto slot = slot_.access();
  if (slot->run && slot->run->id == run) slot->run->ended = true;
  if (!slot->ending || slot->ending->id != run) return;
  slot->ending.reset();
  const bool shutting_down = context_.workers.stop_token().stop_requested();
  if (!std::exchange(slot->start_when_ended, false) || slot->holds > 0 || shutting_down) return;
  if (auto started = start_in(*slot); !started) {
    kBackendLog.error("démarrage du moteur impossible : {}", started.error());
  }
}

void EngineRunner::stop(std::chrono::milliseconds limit) {
  Run run;
  {
    const auto slot = slot_.access();
    slot->start_when_ended = false;
    if (!slot->run) return;
    run = *std::exchange(slot->run, std::nullopt);
    // Done in the access that empties slot.run, or start() could find neither run while the old
    // engine still has the index.
    if (!run.ended) slot->ending = run;
  }
  // Outside the access, because engine_ended needs the slot on the engine's thread: waiting with
  // it held would use up the whole limit.
  run.control->stop();
  if (!ends_within(run.over, limit)) context_.live.end_run(run.id);
}

void EngineRunner::restart() {
  context_.live.clear_engine_error();
  // An engine that ends after 5 s has left slot.ending, and start() launches the next at once. One
  // still busy after 30 s makes start() set start_when_ended instead.
  stop(kStopLimit);
  start();
}

void EngineRunner::wake() {
  if (const auto slot = slot_.access(); slot->run) slot->run->control->wake();
}

bool EngineRunner::restoring(FolderId folder) { return slot_.access()->restoring.contains(folder); }

void EngineRunner::confirm_deletions(FolderId folder, DeletionAnswer answer) {
  if (const auto slot = slot_.access(); slot->run) {
    slot->run->control->confirm_deletions(folder, answer);
  }
}

}  // namespace nimbrale

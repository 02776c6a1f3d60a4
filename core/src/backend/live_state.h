#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/src/guarded.h"
#include "core/src/api/state.h"
#include "engine/src/restore/records.h"
#include "engine/src/service/events.h"

namespace nimbrale {

/// Keeps `Live` in step with the engine. An engine that was too slow to stop goes on reporting
/// beside its successor, so only the latest run is listened to.
class LiveState {
 public:
  using RunId = std::uint64_t;

  /// Starts afresh, as running.
  RunId begin_run();
  void apply(RunId run, const EngineEvent& event, std::int64_t now);
  void fail_run(RunId run, std::string reason);
  void end_run(RunId run);

  /// Back to the state before any run.
  void reset();

  /// While a restore writes into a folder, the copies show that folder as the busy one, and the
  /// restore as its current item, whatever the engine does meanwhile.
  void begin_restore(FolderId folder);
  void note_restore(FolderId folder, const RestoreProgress& progress);
  void end_restore(FolderId folder);

  void mark_auth_lost();
  void clear_engine_error();

  /// For a folder that was added or removed.
  void forget_failure(FolderId folder);

  /// Whether a pass has changed what the account holds since the last call.
  bool take_space_changed();

  [[nodiscard]] Live copy() const;

 private:
  struct Restoring {
    FolderId folder = 0;
    Current current;
  };
  struct State {
    Live live;
    RunId run = 0;
    bool space_changed = false;
    std::optional<Restoring> restoring;  ///< Kept apart: it outlives the engine's runs.
  };

  Guarded<State> state_;
};

}  // namespace nimbrale

#pragma once

#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <set>

#include "base/src/guarded.h"
#include "core/src/backend/context.h"
#include "engine/src/service/control.h"

namespace nimbrale {

/// Starts, steers and stops the engine's thread.
class EngineRunner {
 public:
  /// How long a user's action waits for the engine to stop.
  static constexpr std::chrono::seconds kStopLimit{30};

  /// Stops the engine and, for as long as it lives, keeps anybody from starting it.
  class Hold {
   public:
    explicit Hold(EngineRunner& runner);
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
    ~Hold();

   private:
    EngineRunner& runner_;
  };

  /// While it lives, the engine deletes nothing of the folder, which a restore writes into, and the
  /// live state shows the restore; at its end the folder's pass runs at once.
  class RestoreInPlace {
   public:
    RestoreInPlace(EngineRunner& runner, FolderId folder);
    RestoreInPlace(const RestoreInPlace&) = delete;
    RestoreInPlace& operator=(const RestoreInPlace&) = delete;
    ~RestoreInPlace();

   private:
    EngineRunner& runner_;
    FolderId folder_;
  };

  explicit EngineRunner(BackendContext& context) : context_(context) {}

  /// Does nothing without a stored account, or while the engine runs. While a stopped engine is
  /// still ending, the new one starts once it has ended.
  void start();

  /// An engine that is still busy after `limit` ends by itself, and keeps the index until then.
  /// Cancels a start that waits for it.
  void stop(std::chrono::milliseconds limit);
  void restart();

  /// Whether a restore writes into the folder now.
  bool restoring(FolderId folder);

  /// Both are lost when no engine runs.
  void wake();
  void confirm_deletions(FolderId folder, DeletionAnswer answer);

 private:
  struct Run {
    LiveState::RunId id = 0;
    std::shared_ptr<EngineControl> control;
    std::shared_future<void> over;
    bool ended = false;  ///< Its engine, and so its hold on the index, is gone.
  };
  struct Slot {
    std::optional<Run> run;
    std::optional<Run> ending;  ///< Stopped, and still at work after its limit.
    bool start_when_ended = false;
    int holds = 0;
    std::multiset<FolderId> restoring;  ///< Handed to each new run.
  };

  TextResult<void> start_in(Slot& slot);

  /// On the engine's thread, once the engine is gone.
  void engine_ended(LiveState::RunId run);

  BackendContext& context_;
  Guarded<Slot> slot_;
};

}  // namespace nimbrale

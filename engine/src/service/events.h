#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <variant>

#include "engine/src/error.h"
#include "engine/src/sync/activity.h"
#include "engine/src/sync/reports.h"

namespace nimbrale {

/// What the engine tells the backend. A pass gives `PassStarted`, its activities, then one of
/// `SyncFinished`, `VerifyFinished` and `Failed`, or nothing when it is cancelled.
struct EngineEvent {
  struct PassStarted {
    FolderId folder = 0;
  };
  struct SyncFinished {
    PassReport report;
    FolderId folder = 0;
  };
  struct VerifyFinished {
    VerifyReport report;
    FolderId folder = 0;
  };
  struct Failed {
    std::string message;  ///< For the user.
    FailureKind kind = FailureKind::Other;
    FolderId folder = 0;
    std::chrono::seconds retry_delay{};
  };
  /// Once, when there is nothing left to do.
  struct Idle {};

  std::variant<PassStarted, Activity, SyncFinished, VerifyFinished, Failed, Idle> what;
};

/// Called on the engine's thread, which waits for it.
using EngineObserver = std::function<void(const EngineEvent&)>;

}  // namespace nimbrale

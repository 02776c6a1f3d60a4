#pragma once

#include <chrono>

#include "base/src/clock.h"
#include "core/src/api/request.h"
#include "core/src/ipc/records.h"
#include "platform/src/system/path.h"

namespace nimbrale::ipc {

/// Sends one request to the service that owns this data folder, and waits for its answer: at most
/// `patience` when the service answers from what it holds, and without limit when the request may
/// wait for the cloud or for the engine. Nothing is sent, and nothing believed, before the program
/// that listens has shown that it holds the service's token. A connection cut before that is tried
/// again for a while, after pauses of the clock. The error is ready to be shown.
Reply call(const platform::Path& service_dir, const Request& request, Clock& clock,
           std::chrono::milliseconds patience = std::chrono::seconds(30));

/// Why a call failed.
struct CallError {
  std::string text;  ///< Ready to be shown.
  /// The request went to the service, and no answer came back: its work may be left half done.
  bool unanswered = false;
};

/// As `call`, telling a request that was never answered from one that was refused.
tl::expected<Json, CallError> exchange(
    const platform::Path& service_dir, const Request& request, Clock& clock,
    std::chrono::milliseconds patience = std::chrono::seconds(30));

}  // namespace nimbrale::ipc

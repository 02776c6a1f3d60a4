#pragma once

#include <chrono>

#include "base/src/clock.h"
#include "core/src/ipc/records.h"

namespace nimbrale::ipc {

/// How long a program that holds the former endpoint file open may hold up the new one.
inline constexpr std::chrono::seconds kPublishPatience{5};

/// Puts the endpoint in the data folder in one step, for the administrators only. A reader of the
/// former file, such as the window every two seconds, only delays it. The error is the system's
/// description.
TextResult<void> publish_endpoint(const platform::Path& data_dir, const Endpoint& endpoint,
                                  Clock& clock);

}  // namespace nimbrale::ipc

#pragma once

#include <memory>

#include "base/src/result.h"
#include "core/src/backend/backend.h"
#include "platform/src/system/path.h"

namespace nimbrale::service {

/// The backend at work, with its local channel open.
struct Host {
  platform::Path data_dir;
  std::shared_ptr<Backend> backend;
};

/// Everything comes from the environment. A failure undoes nothing: the caller ends the process.
TextResult<Host> start_host();

/// Withdraws the endpoint and stops the engine. The other threads end with the process.
void stop_host(const Host& host);

}  // namespace nimbrale::service

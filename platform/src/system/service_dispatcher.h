#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/src/system/error.h"
#include "platform/src/system/service_manager.h"

// The service control manager as a running service sees it.
namespace nimbrale::platform {

enum class ServiceControl { Stop, Shutdown, Interrogate, Other };

struct ServiceStatus {
  ServiceState state = ServiceState::Stopped;
  bool accepts_stop = false;  ///< And the machine's shutdown.
  std::uint32_t exit_code = 0;
  std::chrono::milliseconds wait_hint{};  ///< How long the next report may take to come.
};

/// A report that the manager refuses is lost.
using StatusReporter = std::function<void(const ServiceStatus&)>;

/// Kept until the process ends: `main` may still be running when the dispatcher returns, so both
/// functions must own what they use.
struct ServiceProgram {
  std::string name;

  /// On a thread of its own. Not called when the manager does not take the control handler.
  std::function<void(const StatusReporter& report)> main;

  /// On the dispatcher's thread; must return at once. False for a control that is not supported.
  std::function<bool(ServiceControl)> handle_control;
};

/// Returns once the service has reported that it stopped. Fails at once in a process that the
/// manager did not start. At most once in a process.
SystemResult<void> run_service_dispatcher(ServiceProgram program);

}  // namespace nimbrale::platform

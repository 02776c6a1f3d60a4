#pragma once

#include <functional>
#include <stop_token>

#include "platform/src/system/service_dispatcher.h"
#include "service/src/host.h"

// The life of the host, under the service control manager or in a console.
namespace nimbrale::service {

/// Hands the calling thread to the service control manager until the service has stopped.
TextResult<void> run_dispatcher();

/// Returns only when the host cannot start. Nothing stops it but the end of the process.
TextResult<void> run_in_console();

struct HostSteps {
  std::function<TextResult<Host>()> start = start_host;
  std::function<void(const Host&)> stop = stop_host;
};

/// Starts the host, waits for `stop`, stops the host, and reports each stage.
void service_main(const HostSteps& steps, const platform::StatusReporter& report,
                  const std::stop_token& stop);

/// Only passes a request to stop on. False for a control that the service does not support.
bool handle_service_control(platform::ServiceControl control, std::stop_source& stop);

}  // namespace nimbrale::service

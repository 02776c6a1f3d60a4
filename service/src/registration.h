#pragma once

#include "base/src/clock.h"
#include "base/src/result.h"
#include "platform/src/system/service_manager.h"

// The program's entry in the service control manager. Neither command touches the data folder.
namespace nimbrale::service {

/// Registers the running program, unless the service exists already, and has it started.
TextResult<void> install_service();
TextResult<void> install_service(platform::ServiceManager& manager, const platform::Path& program);

/// Stops the service and deletes it. That there is none is no failure.
TextResult<void> uninstall_service();
TextResult<void> uninstall_service(platform::ServiceManager& manager, Clock& clock);

}  // namespace nimbrale::service

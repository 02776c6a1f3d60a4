#pragma once

#include "base/src/clock.h"
#include "base/src/result.h"
#include "platform/src/system/service_manager.h"

// The program's entry in the service control manager. Neither command touches the data folder.
namespace nimbrale::service {

/// Registers the running program, or points the existing service at it, and has it started anew.
/// Refuses a program that others than the administrators could replace.
TextResult<void> install_service();
TextResult<void> install_service(platform::ServiceManager& manager, const platform::Path& program,
                                 Clock& clock);

/// Stops the service and deletes it. That there is none is no failure; that it does not stop in
/// time is, though it is deleted once it stops.
TextResult<void> uninstall_service();
TextResult<void> uninstall_service(platform::ServiceManager& manager, Clock& clock);

}  // namespace nimbrale::service

/*
 * Answers both entry points with `ENOSYS`. The purpose and the program are ignored, so neither
 * function of a `ServiceProgram` is called.
 */
#include "platform/src/system/service_manager.h"

#include <cerrno>

#include "platform/src/system/service_dispatcher.h"

namespace nimbrale::platform {

SystemResult<std::unique_ptr<ServiceManager>> connect_service_manager(ServiceManager::Purpose) {
  return fail(SystemError::from_code(ENOSYS));
}

// NOLINTNEXTLINE(performance-unnecessary-value-param): Windows keeps the program.
SystemResult<void> run_service_dispatcher(ServiceProgram) {
  return fail(SystemError::from_code(ENOSYS));
}

}  // namespace nimbrale::platform

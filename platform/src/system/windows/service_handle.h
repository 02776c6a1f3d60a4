#pragma once

#include <windows.h>

#include <memory>
#include <type_traits>

#include "platform/src/system/error.h"

namespace nimbrale::platform {

/// The service control manager, or one of its services.
using ServiceHandle =
    std::unique_ptr<std::remove_pointer_t<SC_HANDLE>, decltype(&CloseServiceHandle)>;

/// For the calls that return a handle or leave a last error.
inline SystemResult<ServiceHandle> own_service_handle(SC_HANDLE handle) {
  if (handle == nullptr) return fail(SystemError::last());
  return ServiceHandle(handle, CloseServiceHandle);
}

}  // namespace nimbrale::platform

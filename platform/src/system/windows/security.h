#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "platform/src/system/error.h"

namespace nimbrale::platform {

/// What the security functions allocate for their caller.
using LocalMemory = std::unique_ptr<void, decltype(&LocalFree)>;

/// "S-1-5-21-…": the same with and without administrator rights.
SystemResult<std::wstring> own_user_sid();

/// From the text form of access rights, "D:(A;;FA;;;SY)".
SystemResult<LocalMemory> security_descriptor(const std::wstring& rights);

}  // namespace nimbrale::platform

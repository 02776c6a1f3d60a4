#pragma once

#include "platform/src/system/error.h"
#include "platform/src/system/path.h"

namespace nimbrale::platform {

/// Where programs keep the user's data that stays on this computer: AppData\Local, or
/// $XDG_DATA_HOME.
SystemResult<Path> local_data_folder();

}  // namespace nimbrale::platform

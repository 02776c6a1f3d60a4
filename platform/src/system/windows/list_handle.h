#pragma once

#include <windows.h>

#include "platform/src/system/file_system.h"

namespace nimbrale::platform {

/// Gives the children of a directory opened with FILE_LIST_DIRECTORY and not read before, as
/// `list_directory` does. False, with nothing given, when its file system cannot list by handle.
SystemResult<bool> list_handle(HANDLE directory, const ChildVisitor& visit);

}  // namespace nimbrale::platform

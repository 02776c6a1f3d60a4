#pragma once

#include <windows.h>

#include "platform/src/system/file_system.h"

namespace nimbrale::platform {

/// Gives the children of a directory opened with FILE_LIST_DIRECTORY as `list_directory` does,
/// from the first one when `restart`, else from where the handle's last listing stopped. False,
/// with nothing given, when its file system cannot list by handle.
SystemResult<bool> list_handle(HANDLE directory, bool restart, const ChildVisitor& visit);

}  // namespace nimbrale::platform

#pragma once

#include <string>
#include <string_view>

#include "platform/src/system/error.h"
#include "platform/src/system/path.h"

namespace nimbrale::platform {

/// The absolute form that begins with "\\?\", which the system takes at any length and to the
/// letter: "nul" and "notes. " are names like any other. "." and ".." are resolved here. Empty,
/// which no call accepts, for a path that is empty or holds a NUL.
std::wstring extended_path(const Path& path);

/// The last error of a call that was given `extended`. Windows calls a name that is too long
/// invalid or missing, depending on the file system; here it is always `NameTooLong`.
SystemError last_error_on(std::wstring_view extended);

/// The way back: "\\?\C:\a" gives "C:\a", and "\\?\UNC\server\share" gives "\\server\share".
Path without_extended_prefix(std::string path);

}  // namespace nimbrale::platform

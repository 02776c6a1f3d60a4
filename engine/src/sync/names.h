#pragma once

#include <string>
#include <string_view>

#include "platform/src/system/path.h"

namespace nimbrale {

/// "_" in place of control characters and of those that Windows forbids in a name.
std::string sanitize_name(std::string_view text);

/// Fit to be one segment of a remote path; never empty.
std::string safe_remote_name(std::string_view text);

/// A safe name told apart by a number, as "Docs (2)", and still within what the server takes.
std::string numbered_remote_name(std::string_view name, int number);

std::string folder_display_name(const platform::Path& path);

/// The remote folder that holds all of a computer's protected folders.
std::string remote_root(std::string_view computer);

}  // namespace nimbrale

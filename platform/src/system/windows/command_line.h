#pragma once

#include <string>
#include <vector>

#include "platform/src/system/path.h"

namespace nimbrale::platform {

/// The line from which a program reads back exactly these words. Only those that need it are
/// quoted.
std::wstring command_line(const Path& program, const std::vector<std::string>& arguments = {});

}  // namespace nimbrale::platform

#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/src/system/error.h"
#include "platform/src/system/path.h"

namespace nimbrale::platform {

/// None when the variable is absent or not valid Unicode. An empty value is a value.
std::optional<std::string> env_text(std::string_view name);

/// None when the variable is absent.
std::optional<Path> env_path(std::string_view name);

/// The arguments after the program's name, in the encoding of `Path`.
std::vector<std::string> command_line_arguments();

SystemResult<Path> executable_path();

/// Where temporary files belong.
Path temporary_directory();

}  // namespace nimbrale::platform

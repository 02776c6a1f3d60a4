#pragma once

#include <string_view>

namespace nimbrale::platform {

/// Tells the user why the program cannot go on: on Windows in a message box, returning when it is
/// dismissed; on Linux on the error output. It needs no `Desktop`, and is not for a running loop.
void show_fatal_message(std::string_view title, std::string_view text);

}  // namespace nimbrale::platform

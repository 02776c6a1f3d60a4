#pragma once

#include <string_view>

// The running process itself.
namespace nimbrale::platform {

/// Legible in a console whatever its code page. A file or a pipe gets exactly these bytes.
void write_error_stream(std::string_view text);

/// Runs no destructor: threads that are still at work never see a static go from under them.
[[noreturn]] void exit_process(int code);

}  // namespace nimbrale::platform

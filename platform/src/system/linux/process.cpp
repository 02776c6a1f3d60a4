/*
 * Writes to the error stream and ends the process.
 */
#include "platform/src/system/process.h"

#include <cstdio>
#include <cstdlib>

namespace nimbrale::platform {

void write_error_stream(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stderr); }

// Skips `atexit` handlers too, so nothing registered there runs.
void exit_process(int code) { std::_Exit(code); }

}  // namespace nimbrale::platform

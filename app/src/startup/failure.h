#pragma once

#include "platform/src/desktop/window_error.h"

namespace nimbrale {

/// Says why the program cannot start, and gives its exit code.
int report_start_failure(const platform::WindowError& error);

}  // namespace nimbrale

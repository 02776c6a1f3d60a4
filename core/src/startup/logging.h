#pragma once

#include <string_view>

#include "platform/src/system/path.h"

namespace nimbrale {

/// Sends the log of the process to "<name>.log" in `dir`, filtered by the variable NBRL_LOG. A file
/// that has grown large is first moved aside. When it cannot be opened, there is no log.
void init_logging(const platform::Path& dir, std::string_view name);

}  // namespace nimbrale

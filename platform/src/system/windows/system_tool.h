#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/src/system/error.h"

namespace nimbrale::platform {

struct ToolOutcome {
  std::uint32_t exit_code = 0;
  std::string error_output;  ///< As the tool wrote it, in whatever encoding.
};

/// Runs a program of the system folder, without a shell or a window, and waits for its end. No
/// search is made, so nobody can slip in a program of the same name. Its ordinary output is
/// dropped.
SystemResult<ToolOutcome> run_system_tool(std::string_view file_name,
                                          const std::vector<std::string>& arguments);

}  // namespace nimbrale::platform

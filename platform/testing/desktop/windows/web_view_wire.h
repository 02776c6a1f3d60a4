#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/src/system/path.h"

// How a test and the stand-in WebView2Loader.dll talk: through files in the program's folder, to
// which each side appends records, one a line.
namespace nimbrale::platform::test::wire {

/// The test's commands.
inline constexpr std::string_view kCommands = "web-view-commands.txt";

/// What the loader saw the program do, and an "outcome" for each command.
inline constexpr std::string_view kEvents = "web-view-events.txt";

/// One word: the name of the step at which the web view fails to start.
inline constexpr std::string_view kFault = "web-view-fault.txt";

/// A name and its arguments.
using Record = std::vector<std::string>;

void append(const Path& file, const Record& record);

/// Without a last line that is still being written.
std::vector<Record> read_all(const Path& file);

}  // namespace nimbrale::platform::test::wire

/*
 * Writes both texts as one line, such as "Title : text", without needing a display.
 */
#include "platform/src/desktop/fatal_message.h"

#include <fmt/core.h>

#include <cstdio>

namespace nimbrale::platform {

void show_fatal_message(std::string_view title, std::string_view text) {
  std::fputs(fmt::format("{} : {}\n", title, text).c_str(), stderr);
}

}  // namespace nimbrale::platform

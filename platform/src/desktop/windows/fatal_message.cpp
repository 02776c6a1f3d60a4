#include "platform/src/desktop/fatal_message.h"

#include <windows.h>

#include "platform/src/system/windows/wide.h"

namespace nimbrale::platform {

void show_fatal_message(std::string_view title, std::string_view text) {
  MessageBoxW(nullptr, to_wide(text).c_str(), to_wide(title).c_str(),
              MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

}  // namespace nimbrale::platform

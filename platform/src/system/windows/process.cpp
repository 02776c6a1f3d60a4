#include "platform/src/system/process.h"

#include <windows.h>

#include <cstdlib>

#include "platform/src/system/windows/wide.h"

namespace nimbrale::platform {

void write_error_stream(std::string_view text) {
  HANDLE stream = GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode = 0;
  DWORD written = 0;
  if (GetConsoleMode(stream, &mode)) {
    const std::wstring wide = to_wide(text);
    WriteConsoleW(stream, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
  } else {
    WriteFile(stream, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  }
}

void exit_process(int code) {
  // ExitProcess would still call the libraries' clean-up, which may wait for a lock held by one of
  // the threads that it has just ended.
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(code));
  std::_Exit(code);
}

}  // namespace nimbrale::platform

#include "platform/src/system/http/windows/winhttp.h"

#include <array>

#include "base/src/text.h"
#include "platform/src/system/windows/wide.h"

namespace nimbrale::platform::http {

WinHttpResult<void> check(BOOL succeeded) {
  if (!succeeded) return fail(GetLastError());
  return {};
}

WinHttpResult<InternetHandle> own(HINTERNET opened) {
  if (!opened) return fail(GetLastError());
  return InternetHandle(opened);
}

HttpError winhttp_error(DWORD code) {
  // WinHTTP keeps the texts of its own codes, apart from the system's.
  constexpr DWORD kFlags = FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_FROM_SYSTEM |
                           FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_MAX_WIDTH_MASK;
  std::array<wchar_t, 512> text{};
  const DWORD length = FormatMessageW(kFlags, GetModuleHandleW(L"winhttp.dll"), code, 0,
                                      text.data(), text.size(), nullptr);
  const std::string message(length > 0 ? trim_end(from_wide({text.data(), length}), " \r\n")
                                       : "échec de WinHTTP");
  return {code == ERROR_WINHTTP_TIMEOUT ? HttpError::Kind::Timeout : HttpError::Kind::Transport,
          message + " (os error " + std::to_string(code) + ")"};
}

}  // namespace nimbrale::platform::http

#include "platform/src/system/error.h"

#include <windows.h>

#include <array>

#include "base/src/unicode.h"
#include "platform/src/system/windows/call.h"
#include "platform/src/system/windows/wide.h"

namespace nimbrale::platform {
namespace {

SystemError::Kind kind_of(int code) {
  using Kind = SystemError::Kind;
  switch (code) {
    // Not the codes of an unreachable server: what it holds may well still exist.
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_SERVICE_DOES_NOT_EXIST:
      return Kind::NotFound;
    case ERROR_ACCESS_DENIED:
      return Kind::PermissionDenied;
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
      return Kind::AlreadyExists;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return Kind::InUse;
    case ERROR_FILENAME_EXCED_RANGE:
      return Kind::NameTooLong;
    default:
      return Kind::Other;
  }
}

}  // namespace

std::string system_message(DWORD code) {
  std::array<wchar_t, 2048> buffer{};
  const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                      nullptr, code, 0, buffer.data(), buffer.size(), nullptr);
  return std::string(trim_white_space(from_wide({buffer.data(), length})));
}

SystemError SystemError::from_code(int code) {
  const std::string message = system_message(static_cast<DWORD>(code));
  return {kind_of(code), code, message.empty() ? "erreur inconnue" : message};
}

SystemError SystemError::last() { return from_code(static_cast<int>(GetLastError())); }

}  // namespace nimbrale::platform

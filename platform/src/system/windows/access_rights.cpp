#include "platform/src/system/access_rights.h"

#include <fmt/core.h>

#include "platform/src/system/windows/call.h"
#include "platform/src/system/windows/handle.h"

namespace nimbrale::platform {
namespace {

std::string refusal_text(DWORD code) {
  const std::string message = system_message(code);
  const std::string number = fmt::format("0x{:08X}", code);
  return message.empty() ? number : message + " (" + number + ")";
}

}  // namespace

Result<void, PrivilegeError> acquire_backup_privilege() {
  using Kind = PrivilegeError::Kind;
  HANDLE opened = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &opened)) {
    return fail(PrivilegeError{Kind::NoToken});
  }
  const Handle token(opened);

  TOKEN_PRIVILEGES wanted{.PrivilegeCount = 1,
                          .Privileges = {{.Attributes = SE_PRIVILEGE_ENABLED}}};
  if (!LookupPrivilegeValueW(nullptr, SE_BACKUP_NAME, &wanted.Privileges[0].Luid)) {
    return fail(PrivilegeError{Kind::Unknown});
  }

  // The call also succeeds for a privilege that the account does not hold: only the last error
  // tells.
  SetLastError(ERROR_SUCCESS);
  AdjustTokenPrivileges(token.get(), FALSE, &wanted, 0, nullptr, nullptr);
  const DWORD error = GetLastError();
  if (error != ERROR_SUCCESS) return fail(PrivilegeError{Kind::Refused, refusal_text(error)});
  return {};
}

}  // namespace nimbrale::platform

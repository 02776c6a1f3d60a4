#include "platform/src/system/access_rights.h"

#include <fmt/core.h>

#include "base/src/unicode.h"
#include "platform/src/system/file_system.h"
#include "platform/src/system/windows/call.h"
#include "platform/src/system/windows/handle.h"
#include "platform/src/system/windows/system_tool.h"

namespace nimbrale::platform {
namespace {

// By identifier, since the accounts' names change with the system's language.
constexpr const char* kFullControlForSystem = "*S-1-5-18:(OI)(CI)F";
constexpr const char* kFullControlForAdministrators = "*S-1-5-32-544:(OI)(CI)F";

TextResult<void> icacls(const std::vector<std::string>& arguments) {
  const auto outcome = run_system_tool("icacls.exe", arguments);
  if (!outcome) return fail(outcome.error().text());
  if (outcome->exit_code != 0) return fail(lossy_utf8(outcome->error_output));
  return {};
}

SystemResult<bool> is_empty(const Path& folder) {
  bool empty = true;
  TRY(list_directory(folder, [&](auto&&...) { empty = false; }));
  return empty;
}

std::string refusal_text(DWORD code) {
  const std::string message = system_message(code);
  const std::string number = fmt::format("0x{:08X}", code);
  return message.empty() ? number : message + " (" + number + ")";
}

}  // namespace

// Two calls, because one with /T would lock everybody out of the files that exist already: each
// would lose its inherited entries, and icacls gives a file no grant that is marked (OI)(CI).
TextResult<void> close_to_other_users(const Path& folder) {
  TRY(icacls({folder.bytes(), "/inheritance:r", "/grant:r", kFullControlForSystem,
              kFullControlForAdministrators, "/Q"}));
  if (TRY(is_empty(folder).map_error(&SystemError::text))) return {};
  return icacls({(folder / "*").bytes(), "/reset", "/T", "/C", "/L", "/Q"});
}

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

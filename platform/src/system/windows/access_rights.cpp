#include "platform/src/system/access_rights.h"

#include <aclapi.h>
#include <fmt/core.h>

#include <array>
#include <cstddef>

#include "base/src/unicode.h"
#include "platform/src/system/file_system.h"
#include "platform/src/system/windows/call.h"
#include "platform/src/system/windows/extended_path.h"
#include "platform/src/system/windows/handle.h"
#include "platform/src/system/windows/system_tool.h"

namespace nimbrale::platform {
namespace {

TextResult<void> icacls(const std::vector<std::string>& arguments) {
  const auto outcome = run_system_tool("icacls.exe", arguments);
  if (!outcome) return fail(outcome.error().text());
  if (outcome->exit_code != 0) return fail(lossy_utf8(outcome->error_output));
  return {};
}

SystemError from_status(DWORD status) { return SystemError::from_code(static_cast<int>(status)); }

/// Room for a list of two entries, each for a well-known account, aligned as an ACL must be.
struct SystemOnlyList {
  static constexpr std::size_t kEntry = sizeof(ACCESS_ALLOWED_ACE) + SECURITY_MAX_SID_SIZE;
  std::array<DWORD, (sizeof(ACL) + 2 * kEntry) / sizeof(DWORD) + 1> room{};
  ACL* get() { return reinterpret_cast<ACL*>(room.data()); }
};

SystemResult<void> allow_everything(ACL* list, WELL_KNOWN_SID_TYPE account) {
  std::array<BYTE, SECURITY_MAX_SID_SIZE> sid{};
  DWORD size = sid.size();
  TRY(check(CreateWellKnownSid(account, nullptr, sid.data(), &size)));
  return check(AddAccessAllowedAceEx(list, ACL_REVISION, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE,
                                     FILE_ALL_ACCESS, sid.data()));
}

// The whole list is written, not only the two accounts' entries: whoever made the folder first
// may have given himself one, and a protected list takes nothing from the folder above.
SystemResult<void> keep_folder_to_system(const Path& folder) {
  SystemOnlyList list;
  TRY(check(InitializeAcl(list.get(), sizeof list.room, ACL_REVISION)));
  TRY(allow_everything(list.get(), WinLocalSystemSid));
  TRY(allow_everything(list.get(), WinBuiltinAdministratorsSid));
  std::wstring path = extended_path(folder);
  const DWORD status = SetNamedSecurityInfoW(
      path.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
      nullptr, nullptr, list.get(), nullptr);
  if (status != ERROR_SUCCESS) return fail(from_status(status));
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

// What the folder holds already is reset to inherit only from it, so that an entry given to a file
// before the first start does not outlive it.
TextResult<void> close_to_other_users(const Path& folder) {
  TRY(keep_folder_to_system(folder).map_error(&SystemError::text));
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

#include "platform/src/system/folder_owner.h"

#include <aclapi.h>

#include <array>

#include "platform/src/system/windows/extended_path.h"
#include "platform/src/system/windows/handle.h"
#include "platform/src/system/windows/security.h"

namespace nimbrale::platform {
namespace {

SystemError from_status(DWORD status) { return SystemError::from_code(static_cast<int>(status)); }

/// Enables a privilege, when the process holds it, and puts it back as it was: the ones used here
/// let the process write over any access list, which nothing else needs.
class EnabledPrivilege {
 public:
  explicit EnabledPrivilege(const wchar_t* name) {
    HANDLE opened = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &opened)) {
      return;
    }
    token_ = Handle(opened);
    TOKEN_PRIVILEGES wanted{.PrivilegeCount = 1,
                            .Privileges = {{.Attributes = SE_PRIVILEGE_ENABLED}}};
    if (!LookupPrivilegeValueW(nullptr, name, &wanted.Privileges[0].Luid)) return;
    // One that the account does not hold is left out of the previous state, and the call that
    // needed it says what was missing.
    DWORD size = 0;
    adjusted_ = AdjustTokenPrivileges(token_.get(), FALSE, &wanted, sizeof previous_, &previous_,
                                      &size) != FALSE;
  }
  EnabledPrivilege(const EnabledPrivilege&) = delete;
  EnabledPrivilege& operator=(const EnabledPrivilege&) = delete;
  ~EnabledPrivilege() {
    if (adjusted_) AdjustTokenPrivileges(token_.get(), FALSE, &previous_, 0, nullptr, nullptr);
  }

 private:
  Handle token_;
  TOKEN_PRIVILEGES previous_{};
  bool adjusted_ = false;
};

struct WellKnownSid {
  std::array<BYTE, SECURITY_MAX_SID_SIZE> bytes{};
  PSID get() { return bytes.data(); }
};

SystemResult<WellKnownSid> administrators() {
  WellKnownSid sid;
  DWORD size = sid.bytes.size();
  if (!CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, sid.get(), &size)) {
    return fail(SystemError::last());
  }
  return sid;
}

}  // namespace

SystemResult<FolderOwner> folder_owner(const Path& folder) {
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  const DWORD status = GetNamedSecurityInfoW(extended_path(folder).c_str(), SE_FILE_OBJECT,
                                             OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr,
                                             nullptr, &descriptor);
  if (status != ERROR_SUCCESS) return fail(from_status(status));
  const LocalMemory held(descriptor, LocalFree);
  const bool trusted = IsWellKnownSid(owner, WinLocalSystemSid) != FALSE ||
                       IsWellKnownSid(owner, WinBuiltinAdministratorsSid) != FALSE;
  return trusted ? FolderOwner::System : FolderOwner::SomeoneElse;
}

// Taking ownership opens a folder whose access list grants nothing; the restore privilege lets
// the process name an owner other than itself or one of its groups.
SystemResult<void> take_folder_ownership(const Path& folder) {
  WellKnownSid owner = TRY(administrators());
  const EnabledPrivilege take_ownership(SE_TAKE_OWNERSHIP_NAME);
  const EnabledPrivilege restore(SE_RESTORE_NAME);
  std::wstring path = extended_path(folder);
  const DWORD status =
      SetNamedSecurityInfoW(path.data(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, owner.get(),
                            nullptr, nullptr, nullptr);
  if (status != ERROR_SUCCESS) return fail(from_status(status));
  return {};
}

}  // namespace nimbrale::platform

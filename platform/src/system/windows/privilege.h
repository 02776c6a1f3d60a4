#pragma once

#include <windows.h>

#include "platform/src/system/windows/handle.h"

namespace nimbrale::platform {

/// Enables a privilege, when the process holds it, and puts it back as it was: the ones used with
/// it let the process write over any access list, which nothing else needs.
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

}  // namespace nimbrale::platform

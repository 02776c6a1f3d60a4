/*
 * Gives the current process's user as SID text, and turns the text form of access rights into a
 * descriptor that frees itself.
 */
#include "platform/src/system/windows/security.h"

#include <sddl.h>

#include <array>

#include "platform/src/system/windows/call.h"
#include "platform/src/system/windows/handle.h"

namespace nimbrale::platform {

SystemResult<std::wstring> own_user_sid() {
  HANDLE opened = nullptr;
  TRY(check(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &opened)));
  const Handle token(opened);
  // The system writes the SID behind TOKEN_USER in the same buffer, and `Sid` points into it, so
  // `answer` must outlive the conversion to text.
  struct {
    TOKEN_USER user;
    std::array<BYTE, SECURITY_MAX_SID_SIZE> room_for_sid;
  } answer{};
  DWORD size = 0;
  TRY(check(GetTokenInformation(token.get(), TokenUser, &answer, sizeof answer, &size)));
  wchar_t* text = nullptr;
  TRY(check(ConvertSidToStringSidW(answer.user.User.Sid, &text)));
  // The returned string is copied before `owner` frees the system's text.
  const LocalMemory owner(text, LocalFree);
  return std::wstring(text);
}

SystemResult<LocalMemory> security_descriptor(const std::wstring& rights) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  TRY(check(ConvertStringSecurityDescriptorToSecurityDescriptorW(rights.c_str(), SDDL_REVISION_1,
                                                                 &descriptor, nullptr)));
  return LocalMemory(descriptor, LocalFree);
}

}  // namespace nimbrale::platform

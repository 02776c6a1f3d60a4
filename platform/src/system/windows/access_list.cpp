#include "platform/src/system/access_list.h"

#include <aclapi.h>
#include <sddl.h>

#include <array>
#include <cstddef>
#include <utility>

#include "platform/src/system/windows/call.h"
#include "platform/src/system/windows/extended_path.h"
#include "platform/src/system/windows/security.h"
#include "platform/src/system/windows/wide.h"

namespace nimbrale::platform {
namespace {

std::uint32_t rights_of(ACCESS_MASK mask) {
  GENERIC_MAPPING file_mapping{FILE_GENERIC_READ, FILE_GENERIC_WRITE, FILE_GENERIC_EXECUTE,
                               FILE_ALL_ACCESS};
  MapGenericMask(&mask, &file_mapping);
  constexpr std::pair<ACCESS_MASK, AccessRight> kRights[] = {
      {FILE_WRITE_DATA, kWriteContent},     {FILE_APPEND_DATA, kAppendContent},
      {FILE_DELETE_CHILD, kDeleteChildren}, {DELETE, kDelete},
      {WRITE_DAC, kChangeRights},           {WRITE_OWNER, kChangeOwner},
  };
  std::uint32_t rights = 0;
  for (const auto& [bit, right] : kRights) {
    if ((mask & bit) != 0) rights |= right;
  }
  return rights;
}

std::string name_of(PSID sid) {
  std::array<wchar_t, 256> name{};
  std::array<wchar_t, 256> domain{};
  auto name_length = static_cast<DWORD>(name.size());
  auto domain_length = static_cast<DWORD>(domain.size());
  SID_NAME_USE use{};
  if (!LookupAccountSidW(nullptr, sid, name.data(), &name_length, domain.data(), &domain_length,
                         &use)) {
    return {};
  }
  std::string account = from_wide({name.data(), name_length});
  if (domain_length == 0) return account;
  return from_wide({domain.data(), domain_length}) + "\\" + account;
}

SystemResult<Account> account_of(PSID sid) {
  wchar_t* text = nullptr;
  TRY(check(ConvertSidToStringSidW(sid, &text)));
  const LocalMemory owner(text, LocalFree);
  Account account{.id = from_wide(text), .name = name_of(sid)};
  if (account.name.empty()) account.name = account.id;
  return account;
}

// Where the account of an allowing entry lies, or null for an entry that allows nothing.
PSID allowed_sid(ACE_HEADER* entry) {
  switch (entry->AceType) {
    case ACCESS_ALLOWED_ACE_TYPE:
    case ACCESS_ALLOWED_CALLBACK_ACE_TYPE:
      return &reinterpret_cast<ACCESS_ALLOWED_ACE*>(entry)->SidStart;
    case ACCESS_ALLOWED_OBJECT_ACE_TYPE:
    case ACCESS_ALLOWED_CALLBACK_OBJECT_ACE_TYPE: {
      // Each of the two type identifiers is there only when its flag says so.
      auto* object = reinterpret_cast<ACCESS_ALLOWED_OBJECT_ACE*>(entry);
      std::size_t offset = offsetof(ACCESS_ALLOWED_OBJECT_ACE, ObjectType);
      if ((object->Flags & ACE_OBJECT_TYPE_PRESENT) != 0) offset += sizeof(GUID);
      if ((object->Flags & ACE_INHERITED_OBJECT_TYPE_PRESENT) != 0) offset += sizeof(GUID);
      return reinterpret_cast<BYTE*>(entry) + offset;
    }
    default:
      return nullptr;
  }
}

SystemResult<std::vector<AccessGrant>> grants_of(ACL* list) {
  std::vector<AccessGrant> grants;
  for (DWORD index = 0; index < list->AceCount; ++index) {
    void* found = nullptr;
    TRY(check(GetAce(list, index, &found)));
    auto* entry = static_cast<ACE_HEADER*>(found);
    // Only passed on to what is created inside.
    if ((entry->AceFlags & INHERIT_ONLY_ACE) != 0) continue;
    PSID sid = allowed_sid(entry);
    if (sid == nullptr) continue;
    // Every allowing type has its mask right after the header.
    const ACCESS_MASK mask = reinterpret_cast<ACCESS_ALLOWED_ACE*>(entry)->Mask;
    grants.push_back({.who = TRY(account_of(sid)), .rights = rights_of(mask)});
  }
  return grants;
}

}  // namespace

SystemResult<AccessList> read_access_list(const Path& path) {
  PSID owner = nullptr;
  ACL* list = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  const DWORD error = GetNamedSecurityInfoW(extended_path(path).c_str(), SE_FILE_OBJECT,
                                            OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                                            &owner, nullptr, &list, nullptr, &descriptor);
  if (error != ERROR_SUCCESS) return fail(SystemError::from_code(static_cast<int>(error)));
  const LocalMemory held(descriptor, LocalFree);

  AccessList found;
  if (owner != nullptr) found.owner = TRY(account_of(owner));
  if (list != nullptr) found.grants = TRY(grants_of(list));
  return found;
}

}  // namespace nimbrale::platform

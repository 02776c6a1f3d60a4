#include "platform/src/system/access_rights.h"

#include <gmock/gmock.h>

#include "platform/src/system/access_list.h"
#include "platform/src/system/process.h"
#include "platform/src/system/windows/extended_path.h"
#include "platform/src/system/windows/handle.h"
#include "platform/src/system/windows/security.h"
#include "platform/src/system/windows/wide.h"
#include "tests/support/expect.h"
#include "tests/support/temp_dir.h"

namespace nimbrale::platform {
namespace {

// Wine keeps only what the file's mode can hold: the owner's rights and everybody's.
void set_rights(const Path& path, const std::wstring& list) {
  const LocalMemory descriptor = must(security_descriptor(list));
  ASSERT_TRUE(
      SetFileSecurityW(extended_path(path).c_str(), DACL_SECURITY_INFORMATION, descriptor.get()));
}

std::uint32_t everybodys_rights(const Path& path) {
  const AccessList list = must(read_access_list(path));
  std::uint32_t rights = 0;
  for (const AccessGrant& grant : list.grants.value()) {
    if (grant.who.id == "S-1-1-0") rights |= grant.rights;
  }
  return rights;
}

// As a user who made the folder before the service could: an entry of his own and one for
// everybody, both with full control. Under Wine, which keeps no list, only everybody's loss shows.
TEST(AccessRights, LeaveNoEntryOfThoseWhoMadeTheFolderFirst) {
  const TempDir disk;
  disk.write("données/index.db", "SQLite");
  const std::wstring self = must(own_user_sid());
  set_rights(disk.at("données"), L"D:(A;OICI;FA;;;" + self + L")(A;OICI;FA;;;WD)");
  ASSERT_NE(everybodys_rights(disk.at("données")) & kWriteContent, 0U);

  must(close_to_other_users(disk.at("données")));
  EXPECT_EQ(everybodys_rights(disk.at("données")), 0U);
}

void give_up_the_backup_privilege() {
  HANDLE opened = nullptr;
  OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES, &opened);
  const Handle token(opened);
  TOKEN_PRIVILEGES change{.PrivilegeCount = 1,
                          .Privileges = {{.Attributes = SE_PRIVILEGE_REMOVED}}};
  LookupPrivilegeValueW(nullptr, SE_BACKUP_NAME, &change.Privileges[0].Luid);
  AdjustTokenPrivileges(token.get(), FALSE, &change, 0, nullptr, nullptr);
}

[[noreturn]] void tell_the_refusal() {
  give_up_the_backup_privilege();
  const auto acquired = acquire_backup_privilege();
  if (!acquired) write_error_stream(acquired.error().refusal);
  exit_process(7);
}

// In a process of its own, since a privilege that was given up never comes back.
TEST(BackupPrivilegeDeathTest, IsRefusedToAnAccountThatDoesNotHoldIt) {
  EXPECT_EXIT(tell_the_refusal(), testing::ExitedWithCode(7), testing::EndsWith("0x00000514)"));
}

}  // namespace
}  // namespace nimbrale::platform

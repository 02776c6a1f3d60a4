/*
 * Checks that asking for the backup privilege fails with the system's own error when the account
 * does not hold it, whatever account runs the tests.
 */
#include "platform/src/system/access_rights.h"

#include <gmock/gmock.h>

#include "platform/src/system/process.h"
#include "platform/src/system/windows/handle.h"
#include "tests/support/expect.h"

namespace nimbrale::platform {
namespace {

void give_up_the_backup_privilege() {
  HANDLE opened = nullptr;
  OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES, &opened);
  const Handle token(opened);
  // Removed is stronger than disabled: the token cannot turn the privilege on again, and the
  // change lasts as long as the process.
  TOKEN_PRIVILEGES change{.PrivilegeCount = 1,
                          .Privileges = {{.Attributes = SE_PRIVILEGE_REMOVED}}};
  LookupPrivilegeValueW(nullptr, SE_BACKUP_NAME, &change.Privileges[0].Luid);
  AdjustTokenPrivileges(token.get(), FALSE, &change, 0, nullptr, nullptr);
}

[[noreturn]] void tell_the_refusal() {
  give_up_the_backup_privilege();
  const auto acquired = acquire_backup_privilege();
  if (!acquired) write_error_stream(acquired.error().refusal);
  // Ends with 7 in either case, so the text on the error stream is what proves the refusal: 0x514
  // is 1314, a privilege not held.
  exit_process(7);
}

// In a process of its own, since a privilege that was given up never comes back.
TEST(BackupPrivilegeDeathTest, IsRefusedToAnAccountThatDoesNotHoldIt) {
  EXPECT_EXIT(tell_the_refusal(), testing::ExitedWithCode(7), testing::EndsWith("0x00000514)"));
}

}  // namespace
}  // namespace nimbrale::platform

/*
 * Sets access lists written in SDDL, the system's text form, on temporary files and checks what
 * the reader makes of them: the owner, and for each account the rights to change something.
 * Reading and running are not among those rights, so an account that may do no more must not show
 * up with any.
 */
#include "platform/src/system/access_list.h"

#include <gmock/gmock.h>

#include "platform/src/system/windows/security.h"
#include "platform/src/system/windows/wide.h"
#include "tests/support/expect.h"
#include "tests/support/temp_dir.h"

namespace nimbrale::platform {
namespace {

using testing::Contains;
using testing::Field;
using testing::Not;

constexpr std::uint32_t kAllRights =
    kWriteContent | kAppendContent | kDeleteChildren | kDelete | kChangeRights | kChangeOwner;

// Wine keeps only what the file's mode can hold: the owner's rights and everybody's.
void set_rights(const Path& path, const std::wstring& list) {
  const LocalMemory descriptor = must(security_descriptor(list));
  // A failed ASSERT leaves only this helper; the test itself goes on.
  ASSERT_TRUE(
      SetFileSecurityW(to_wide(path.bytes()).c_str(), DACL_SECURITY_INFORMATION, descriptor.get()));
}

// Accounts are compared by their SID in text form, which does not depend on the system's language
// as names do.
testing::Matcher<AccessGrant> grant(const std::string& who,
                                    const testing::Matcher<std::uint32_t>& rights) {
  return testing::AllOf(Field(&AccessGrant::who, Field(&Account::id, who)),
                        Field(&AccessGrant::rights, rights));
}

TEST(AccessList, GivesTheOwnerAndWhatEachAccountMayChange) {
  const TempDir temp;
  temp.write("Outils/outil.exe", "MZ");
  const std::string self = from_wide(must(own_user_sid()));
  // Full access for the system's account (SY) and for the user running the test, with nobody else
  // let in.
  const std::wstring owner_only = L"D:(A;;FA;;;SY)(A;;FA;;;" + to_wide(self) + L")";

  set_rights(temp.at("Outils/outil.exe"), owner_only + L"(A;;FRFX;;;WD)");
  const AccessList locked = must(read_access_list(temp.at("Outils/outil.exe")));
  EXPECT_EQ(locked.owner.id, self);
  EXPECT_FALSE(locked.owner.name.empty());
  ASSERT_TRUE(locked.grants);
  EXPECT_THAT(*locked.grants, Contains(grant("S-1-5-18", kAllRights)));
  // S-1-1-0 is everyone. It may be listed with no rights or be absent; both satisfy this.
  EXPECT_THAT(*locked.grants, Not(Contains(grant("S-1-1-0", testing::Ne(0U)))));

  // Everyone gets two entries: 0x1200A9 is read and execute, FW is write. A reader that stopped at
  // the first would miss the write.
  set_rights(temp.at("Outils"), owner_only + L"(A;;0x1200A9;;;WD)(A;;FW;;;WD)");
  const auto may_add_files =
      testing::Truly([](std::uint32_t rights) { return (rights & kWriteContent) != 0; });
  EXPECT_THAT(*must(read_access_list(temp.at("Outils"))).grants,
              Contains(grant("S-1-1-0", may_add_files)));

  EXPECT_EQ(must_fail(read_access_list(temp.at("absent"))).kind, SystemError::Kind::NotFound);
}

}  // namespace
}  // namespace nimbrale::platform

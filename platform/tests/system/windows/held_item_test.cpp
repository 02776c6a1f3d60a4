#include "platform/src/system/held_item.h"

#include <gmock/gmock.h>

#include <algorithm>

#include "platform/src/system/access_list.h"
#include "platform/src/system/windows/extended_path.h"
#include "platform/src/system/windows/handle.h"
#include "platform/src/system/windows/security.h"
#include "platform/src/system/windows/wide.h"
#include "platform/testing/disk.h"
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

bool names_everybody(const Path& path) {
  const AccessList list = must(read_access_list(path));
  return std::any_of(list.grants->begin(), list.grants->end(),
                     [](const AccessGrant& grant) { return grant.who.id == "S-1-1-0"; });
}

std::uint32_t everybodys_rights(const Path& path) {
  const AccessList list = must(read_access_list(path));
  std::uint32_t rights = 0;
  for (const AccessGrant& grant : list.grants.value()) {
    if (grant.who.id == "S-1-1-0") rights |= grant.rights;
  }
  return rights;
}

constexpr wchar_t kOpenToEverybody[] = L"D:(A;OICI;FA;;;WD)";

// The tests run as a user who is neither the system account nor, for new objects, the
// administrators.
TEST(HeldItem, TellsWhatIsThereAndWhoMadeIt) {
  const TempDir disk;
  disk.write("fichier", "");
  disk.mkdir("dossier");
  const std::string self = from_wide(must(own_user_sid()));
  const std::pair<const char*, FileType> cases[] = {{"fichier", FileType::File},
                                                    {"dossier", FileType::Directory}};
  for (const auto& [name, type] : cases) {
    const HeldFacts facts = must(must(hold_item(disk.at(name)))->facts());
    EXPECT_EQ(facts.type, type) << name;
    EXPECT_EQ(facts.owner_id, self);
    EXPECT_FALSE(facts.owned_by_system);
  }
  EXPECT_EQ(must_fail(hold_item(disk.at("absent"))).kind, SystemError::Kind::NotFound);

  // As the index's own library opens its file: only reading them stays out of its way.
  const Handle index(CreateFileW(extended_path(disk.at("fichier")).c_str(),
                                 GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(index);
  EXPECT_EQ(must_fail(hold_item(disk.at("fichier"))).kind, SystemError::Kind::InUse);
  EXPECT_EQ(must(read_facts(disk.at("fichier"))).owner_id, self);

  if (!test::make_link(disk.at("lien"), disk.at("dossier"))) GTEST_SKIP() << "no links here";
  EXPECT_EQ(must(must(hold_item(disk.at("lien")))->facts()).type, FileType::Link);
}

// A maker who kept a handle that may rename the folder cannot swap it while it is held, and the
// one that was held is the one that moves.
TEST(HeldItem, CannotBeMovedByOthersAndMovesItselfWithWhatItHolds) {
  const TempDir disk;
  disk.write("données/state.db", "index");
  const auto held = must(hold_item(disk.at("données")));
  EXPECT_FALSE(MoveFileW(extended_path(disk.at("données")).c_str(),
                         extended_path(disk.at("ailleurs")).c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));

  disk.mkdir("occupé");
  EXPECT_EQ(must_fail(held->rename_to(disk.at("occupé"))).kind, SystemError::Kind::AlreadyExists);
  must(held->rename_to(disk.at("écarté")));
  EXPECT_EQ(disk.read("écarté/state.db"), "index");
  EXPECT_FALSE(disk.exists("données"));
  EXPECT_EQ(must(held->facts()).type, FileType::Directory);
}

// As a user who made the folder before the service could, with an entry for everybody. Under Wine,
// which keeps no list, only everybody's loss shows.
TEST(HeldItem, ASystemFolderGrantsOthersNothingFromItsFirstMoment) {
  const TempDir disk;
  disk.mkdir("parent");
  set_rights(disk.at("parent"), kOpenToEverybody);
  must(create_system_folder(disk.at("parent") / "neuf"));
  EXPECT_FALSE(names_everybody(disk.at("parent") / "neuf"));
  EXPECT_EQ(must_fail(create_system_folder(disk.at("parent") / "neuf")).kind,
            SystemError::Kind::AlreadyExists);

  disk.mkdir("données");
  set_rights(disk.at("données"), kOpenToEverybody);
  ASSERT_NE(everybodys_rights(disk.at("données")) & kWriteContent, 0U);
  must(must(hold_item(disk.at("données")))->keep_to_system());
  EXPECT_EQ(everybodys_rights(disk.at("données")), 0U);
}

}  // namespace
}  // namespace nimbrale::platform

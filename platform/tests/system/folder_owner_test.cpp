/*
 * Checks that ownership of an existing folder can be taken, and that both reading and taking it
 * report NotFound when the folder is missing.
 */
#include "platform/src/system/folder_owner.h"

#include <gmock/gmock.h>

#include "tests/support/expect.h"
#include "tests/support/temp_dir.h"

namespace nimbrale::platform {
namespace {

TEST(FolderOwner, IsTakenFromAFolderAndNotFoundForAMissingOne) {
  const TempDir disk;
  disk.mkdir("données");
  must(take_folder_ownership(disk.at("données")));

  EXPECT_EQ(must_fail(folder_owner(disk.at("absent"))).kind, SystemError::Kind::NotFound);
  EXPECT_EQ(must_fail(take_folder_ownership(disk.at("absent"))).kind, SystemError::Kind::NotFound);
}

}  // namespace
}  // namespace nimbrale::platform

#include "platform/src/system/folder_owner.h"

#include <gmock/gmock.h>

#include "tests/support/expect.h"
#include "tests/support/temp_dir.h"

namespace nimbrale::platform {
namespace {

// The tests run as a user who is neither the system account nor, for new objects, the
// administrators. Wine keeps that owner whatever it is told, so the change itself is not seen.
TEST(FolderOwnerOnWindows, IsSomeoneElseForAFolderThatAUserMade) {
  const TempDir disk;
  disk.mkdir("données");
  EXPECT_EQ(must(folder_owner(disk.at("données"))), FolderOwner::SomeoneElse);
}

}  // namespace
}  // namespace nimbrale::platform

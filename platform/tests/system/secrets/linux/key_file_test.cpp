/*
 * Checks, through the files' modes, that the sealing key and private files are for their user
 * alone, and that a key kept in one data directory does not open what was sealed with another.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/src/system/secrets.h"
#include "platform/testing/scoped_env.h"
#include "tests/support/expect.h"
#include "tests/support/temp_dir.h"

namespace nimbrale::platform {
namespace {

mode_t rights_of(const Path& path) {
  struct stat facts {};
  EXPECT_EQ(stat(path.bytes().c_str(), &facts), 0);
  // Drops the file type and keeps the permission bits, the special ones included.
  return facts.st_mode & ALLPERMS;
}

TEST(KeyFile, IsTheUsersAloneAndDiffersFromAnotherUsers) {
  const TempDir dir;
  // With this variable unset, the key goes under HOME in .local/share.
  const test::ScopedEnv no_data_home("XDG_DATA_HOME", std::nullopt);
  const test::ScopedEnv home("HOME", dir.at("marie").bytes());
  const std::string sealed = must(seal("secret"));
  EXPECT_EQ(rights_of(dir.at("marie/.local/share/nimbrale/secret.key")), 0600);

  const test::ScopedEnv other_user("XDG_DATA_HOME", dir.at("paul").bytes());
  // Makes a second key first, so that the refusal below comes from a wrong key and not from a
  // missing one.
  must(seal("other"));
  EXPECT_FALSE(unseal(sealed));
}

TEST(PrivateFile, TakesAwayWhatAFormerFileAllowed) {
  const TempDir dir;
  dir.write("token", "a longer content");
  ASSERT_EQ(chmod(dir.at("token").bytes().c_str(), 0666), 0);
  must(write_private_file(dir.at("token"), "secret"));
  EXPECT_EQ(rights_of(dir.at("token")), 0600);
  EXPECT_EQ(dir.read("token"), "secret");
}

}  // namespace
}  // namespace nimbrale::platform

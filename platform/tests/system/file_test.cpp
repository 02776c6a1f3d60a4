/*
 * Checks reading, writing, replacing and locking of single files, with other handles or renames in
 * between. Expected contents are read back through TempDir, apart from the File under test.
 * Failures are checked by kind, and also by what they leave on disk: no draft, no file made
 * through a link, no content lost.
 */
#include "platform/src/system/file.h"

#include <gtest/gtest.h>

#include "platform/src/system/file_lock.h"
#include "platform/src/system/file_system.h"
#include "platform/testing/disk.h"
#include "platform/testing/unreadable.h"
#include "tests/support/expect.h"
#include "tests/support/temp_dir.h"

namespace nimbrale::platform {
namespace {

using Kind = SystemError::Kind;

TEST(File, ReadsFromAnyOffsetWhileOthersWriteRenameAndDelete) {
  const TempDir dir;
  dir.write("a", "former");
  File file = must(File::open_read(dir.at("a")));
  dir.write("a", "0123456789");
  dir.rename("a", "b");
  dir.remove("b");

  std::string buffer(8, ' ');
  must(file.seek(6));
  // The rewrite is seen through the handle opened earlier. From offset 6 of ten characters, four
  // are left, so the buffer of eight is filled only in part.
  EXPECT_EQ(buffer.substr(0, must(file.read(buffer))), "6789");
  // An offset cut to 32 bits would become 1 and return data, where the true one lies past the end
  // and gives 0.
  must(file.seek((std::uint64_t{1} << 32) + 1));
  EXPECT_EQ(must(file.read(buffer)), 0U);
}

TEST(File, CreatingEmptiesAndAppendingFollowsOtherWriters) {
  const TempDir dir;
  // Line feeds must be stored as they are. Text mode on Windows would add a carriage return to
  // each.
  const std::string large(100'000, '\n');
  dir.write("a", large);
  EXPECT_EQ(dir.read("a"), large);
  dir.write("a", "1");

  File first = must(File::open_append(dir.at("a")));
  File second = must(File::open_append(dir.at("a")));
  // The two handles take turns. If each kept its own position, "3" would land on top of "2".
  must(first.write_all("2"));
  must(second.write_all("3"));
  must(first.write_all("4"));
  must(first.flush_to_disk());
  EXPECT_EQ(dir.read("a"), "1234");
}

TEST(File, CreatingAFreshOneNeverOpensWhatStandsThere) {
  const TempDir dir;
  dir.write("mine", "kept");
  dir.mkdir("folder");
  for (const char* taken : {"mine", "folder"}) {
    EXPECT_EQ(must_fail(File::create_new(dir.at(taken))).kind, Kind::AlreadyExists) << taken;
  }
  if (test::make_link(dir.at("link"), dir.at("elsewhere"))) {
    EXPECT_EQ(must_fail(File::create_new(dir.at("link"))).kind, Kind::AlreadyExists);
  }
  File fresh = must(File::create_new(dir.at("new")));
  must(fresh.write_all("1"));
  EXPECT_EQ(dir.read("mine"), "kept");
  EXPECT_EQ(dir.read("new"), "1");
  EXPECT_FALSE(link_info(dir.at("elsewhere")));
}

TEST(File, ReplacingLeavesNoDraftEvenOnFailure) {
  const TempDir dir;
  dir.write("folder/kept", "");
  must(replace_file(dir.at("a"), "first"));
  must(replace_file(dir.at("a"), "2"));
  // A folder cannot be replaced by a file. The snapshot then shows the folder intact and no
  // leftover next to it.
  EXPECT_FALSE(replace_file(dir.at("folder"), "3"));
  EXPECT_EQ(dir.snapshot(), (TempDir::Snapshot{{"a", "2"}, {"folder/", ""}, {"folder/kept", ""}}));
}

TEST(File, FailuresHaveAKindAndOneLineOfText) {
  const TempDir dir;
  dir.write("a", "");
  const SystemError missing = must_fail(read_file(dir.at("b")));
  EXPECT_EQ(missing.kind, Kind::NotFound);
  // Number 2 means a missing file on both Linux and Windows.
  EXPECT_TRUE(missing.text().ends_with(" (os error 2)")) << missing.text();
  EXPECT_EQ(missing.text().find_first_of("\r\n"), std::string::npos);

  EXPECT_EQ(must_fail(read_file(dir.at("a/below"))).kind, Kind::NotFound);
  // The explicit length keeps the null character and the "b". Without it the name would end at
  // "a", a file that exists, and the read would succeed.
  EXPECT_FALSE(read_file(dir.path() / std::string_view("a\0b", 3)));
  EXPECT_FALSE(read_file(dir.path()));
  EXPECT_EQ(must_fail(File::create(dir.at(std::string(test::kLongestName + 1, 'n')))).kind,
            Kind::NameTooLong);
  const test::Unreadable blocked(dir.at("a"));
  EXPECT_EQ(must_fail(read_file(dir.at("a"))).kind, test::Unreadable::kKind);
}

TEST(File, ReportsAFullDisk) {
  const auto full = test::full_disk_file();
  if (!full) GTEST_SKIP() << "no full disk on this system";
  File file = must(File::create(*full));
  EXPECT_FALSE(file.write_all("a"));
}

TEST(FileLock, HasOneHolderAtATimeAndKeepsTheContent) {
  const TempDir dir;
  const Path path = dir.at("state.lock");
  {
    const FileLock held = must(FileLock::acquire(path));
    EXPECT_EQ(must_fail(FileLock::acquire(path)).kind, Kind::InUse);
    // The second attempt shows that the first refusal did not release the lock that is held.
    EXPECT_EQ(must_fail(FileLock::acquire(path)).kind, Kind::InUse);
  }
  // Written once the lock is free, so that taking it again would reveal a lock that empties its
  // file.
  dir.write("state.lock", "kept");
  EXPECT_TRUE(FileLock::acquire(path));
  EXPECT_EQ(dir.read("state.lock"), "kept");
}

}  // namespace
}  // namespace nimbrale::platform

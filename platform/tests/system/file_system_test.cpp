/*
 * Checks the functions that work on whole paths: listing, lookup, canonical form, creation, moves
 * and removal. Each test writes a small tree in its own TempDir, calls the functions, and compares
 * the results with the disk. Names are chosen to be hard to keep intact, such as very long ones,
 * ones that differ by a final dot or space, and ones that are not Unicode. Links must be seen as
 * links, and removing a tree must spare their targets.
 */
#include "platform/src/system/file_system.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/src/system/file.h"
#include "platform/testing/disk.h"
#include "platform/testing/unreadable.h"
#include "tests/support/expect.h"
#include "tests/support/temp_dir.h"

namespace nimbrale::platform {
namespace {

using Kind = SystemError::Kind;
using Snapshot = TempDir::Snapshot;

// The expectation on emplace fails when a name is listed twice. An error of the listing itself is
// returned, so that tests can look at its kind.
SystemResult<std::map<std::string, FileInfo>> children_of(const Path& directory) {
  std::map<std::string, FileInfo> children;
  TRY(list_directory(directory, [&](std::string_view name, const SystemResult<FileInfo>& info) {
    EXPECT_TRUE(children.emplace(name, must(info)).second) << name;
  }));
  return children;
}

class FileSystem : public testing::Test {
 protected:
  TempDir dir;
};

TEST_F(FileSystem, ListingAndLookingUpAgree) {
  // 4'000'000'000 seconds do not fit in a signed 32-bit number, while the same time in nanoseconds
  // still fits in a signed 64-bit one.
  dir.write("a", "12345", 4'000'000'000);
  dir.write("old", "", -86'400);
  dir.write("sub/b", "");
  const auto children = must(children_of(dir.path()));
  ASSERT_EQ(children.size(), 3U);
  for (const FileInfo& a : {children.at("a"), must(file_info(dir.at("a")))}) {
    EXPECT_EQ(a.type, FileType::File);
    EXPECT_EQ(a.size, 5U);
    EXPECT_EQ(a.mtime_ns, 4'000'000'000'000'000'000);
  }
  // The file was dated one day before 1970, and such a time is reported as 0, not as a negative
  // number.
  EXPECT_EQ(children.at("old").mtime_ns, 0);
  EXPECT_EQ(children.at("sub").type, FileType::Directory);
  EXPECT_EQ(children.at("sub").size, 0U);
}

TEST_F(FileSystem, ListsMoreThanOneBatch) {
  // Over 80'000 characters of names in all. The exact count shows that none is lost or repeated
  // between batches.
  for (int n = 0; n < 400; ++n) dir.write(std::string(200, 'n') + std::to_string(n), "");
  EXPECT_EQ(must(children_of(dir.path())).size(), 400U);
}

TEST_F(FileSystem, WhatCannotBeListedNeverLooksEmpty) {
  dir.write("sub/a", "");
  EXPECT_EQ(must_fail(children_of(dir.at("missing"))).kind, Kind::NotFound);
  EXPECT_FALSE(children_of(dir.at("sub/a")));
  {
    const test::Unreadable blocked(dir.at("sub"));
    EXPECT_EQ(must_fail(children_of(dir.at("sub"))).kind, test::Unreadable::kKind);
    // The blocked folder cannot be listed, but its parent still describes it.
    EXPECT_EQ(must(children_of(dir.path())).at("sub").type, FileType::Directory);
  }
  EXPECT_TRUE(children_of(dir.at("sub")));
}

TEST_F(FileSystem, OddNamesSurvive) {
  Snapshot expected;
  // The accented letter appears both as one character and as "e" with a combining accent, and
  // neither may be turned into the other. Windows usually strips a final dot or space and reserves
  // names such as "nul", so these show whether paths reach the system unchanged.
  for (const std::string name : {"été 😀", "e\u0301", "fin", "fin.", "fin ", "nul", "CON.txt"}) {
    dir.write(name, name);
    expected[name] = name;
  }
  EXPECT_EQ(dir.snapshot(), expected);
}

TEST_F(FileSystem, NamesThatAreNotUnicodeSurvive) {
  if (test::runs_under_wine()) GTEST_SKIP() << "Wine cannot create them";
  const std::string name = test::non_unicode_name();
  dir.write(name, "a");
  EXPECT_EQ(dir.snapshot(), (Snapshot{{name, "a"}}));
}

TEST_F(FileSystem, WorksFarBeyond260Characters) {
  const std::string name(test::kLongestName, 'n');
  // Two components of the greatest length make the path long although each name is valid by
  // itself.
  const std::string deep = "top/" + name + "/é/" + name;
  dir.write(deep + "/a", "content", 1'700'000'000);
  must(move_without_replacing(dir.at(deep + "/a"), dir.at(deep + "/b")));
  must(replace_file(dir.at(deep) / name, "other"));
  EXPECT_EQ(dir.snapshot(deep), (Snapshot{{"b", "content"}, {name, "other"}}));
  // Wine cannot tell the final name of a handle when it is that long.
  if (!test::runs_under_wine()) {
    EXPECT_EQ(must(canonical_path(dir.at(deep))).bytes(), dir.at(deep).bytes());
  }
  must(remove_tree(dir.at("top")));
  EXPECT_EQ(dir.snapshot(), Snapshot());
}

TEST_F(FileSystem, CanonicalFormResolvesDotsSlashesAndRelativePaths) {
  dir.mkdir("a/b");
  // Here "b/..//b/" goes down, up and down again, which leaves a/b without a final slash.
  EXPECT_EQ(must(canonical_path(dir.path() / "a/./b/..//b/")).bytes(), dir.at("a/b").bytes());
  EXPECT_TRUE(must(canonical_path(Path("."))).starts_with(must(canonical_path(Path("..")))));
  EXPECT_EQ(must_fail(canonical_path(dir.at("missing"))).kind, Kind::NotFound);
  EXPECT_FALSE(canonical_path(Path()));
}

TEST_F(FileSystem, CreatesDirectoriesUnlessAFileIsInTheWay) {
  Path root = dir.path();
  while (const auto parent = root.parent()) root = *parent;
  EXPECT_TRUE(create_directories(root));
  dir.write("a/b/file", "");
  EXPECT_TRUE(create_directories(dir.at("a/b")));
  // The file itself is in the way here, whereas the next path has to pass through it.
  EXPECT_EQ(must_fail(create_directories(dir.at("a/b/file"))).kind, Kind::AlreadyExists);
  EXPECT_FALSE(create_directories(dir.at("a/b/file/c/d")));
  EXPECT_FALSE(remove_empty_directory(dir.at("a/b")));
}

TEST_F(FileSystem, MovesOverAFileOnlyWhenAskedTo) {
  dir.write("new", "new");
  dir.write("old", "old");
  dir.mkdir("folder");
  for (const char* taken : {"old", "folder"}) {
    EXPECT_EQ(must_fail(move_without_replacing(dir.at("new"), dir.at(taken))).kind,
              Kind::AlreadyExists);
  }
  EXPECT_EQ(dir.read("old"), "old");
  must(move_replacing(dir.at("new"), dir.at("old")));
  // Renames to a name that differs only by case. The snapshot shows the new spelling, even where
  // both spellings mean the same file.
  dir.rename("old", "Old");
  EXPECT_EQ(dir.snapshot(), (Snapshot{{"Old", "new"}, {"folder/", ""}}));
  EXPECT_EQ(dir.exists("OLD"), !test::kCaseSensitiveNames);
}

TEST_F(FileSystem, LinksAreListedAndRemovedWithoutBeingFollowed) {
  dir.write("target/kept", "kept");
  dir.mkdir("tree");
  const Path link = dir.at("tree/link");
  if (!test::make_link(link, dir.at("target"))) GTEST_SKIP() << "no links on this system";

  EXPECT_EQ(must(children_of(dir.at("tree"))).at("link").type, FileType::Link);
  EXPECT_EQ(must(link_info(link)).type, FileType::Link);
  // Unlike link_info, this follows the link and answers for its target.
  EXPECT_TRUE(is_directory(link));
  EXPECT_EQ(must(canonical_path(link)).bytes(), dir.at("target").bytes());
  must(remove_tree(dir.at("tree")));
  EXPECT_EQ(dir.snapshot(), (Snapshot{{"target/", ""}, {"target/kept", "kept"}}));
}

}  // namespace
}  // namespace nimbrale::platform

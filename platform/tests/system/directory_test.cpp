/*
 * Runs Directory handles against real folders on disk. A test builds a tree through the fixture's
 * TempDir, opens a folder in it, acts on children by name, and then checks the disk itself, often
 * by comparing a whole snapshot so that stray files show too. Several tests plant a link to a
 * folder called victim, whose snapshot must stay the same, which shows that nothing was written or
 * removed through the link. Hook lets a test watch calls or change the disk just before one acts.
 */
#include "platform/src/system/directory.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/testing/disk.h"
#include "tests/support/expect.h"
#include "tests/support/temp_dir.h"

namespace nimbrale::platform {
namespace {

using Kind = SystemError::Kind;
using Snapshot = TempDir::Snapshot;

// Takes the File by value, so a caller hands over its handle and must ask for anything else, such
// as info(), beforehand.
std::string read_all(File file) {
  std::string content;
  std::array<char, 4096> buffer{};
  for (;;) {
    const std::size_t count = must(file.read(buffer));
    // A count of zero is the end of the file. Shorter reads before that are normal and the loop
    // goes on.
    if (count == 0) return content;
    content.append(buffer.data(), count);
  }
}

// A listing that fails as a whole is returned to the caller through TRY, while an error on one
// child goes to must. A name reported twice makes emplace return false and fails the expectation,
// which a plain assignment into the map would hide.
SystemResult<std::map<std::string, FileInfo>> children_of(const Directory& directory) {
  std::map<std::string, FileInfo> children;
  TRY(directory.list([&](std::string_view name, const SystemResult<FileInfo>& info) {
    EXPECT_TRUE(children.emplace(name, must(info)).second) << name;
  }));
  return children;
}

bool same(const FileInfo& a, const FileInfo& b) {
  return a.type == b.type && a.size == b.size && a.mtime_ns == b.mtime_ns;
}

/// Removes the hook however the test ends.
class Hook {
 public:
  // Sets a hook that lives outside this object, so two Hooks alive at once would replace one
  // another.
  explicit Hook(std::function<void(std::string_view, const Path&)> hook) {
    set_directory_call_hook_for_tests(std::move(hook));
  }
  // A copy would clear the hook when destroyed, while the first object still counted on it.
  Hook(const Hook&) = delete;
  Hook& operator=(const Hook&) = delete;
  ~Hook() { set_directory_call_hook_for_tests({}); }
};

class DirectoryTest : public testing::Test {
 protected:
  /// A link at `rel` to the folder "victim", which holds one file. False where the system, or
  /// Wine, makes no links.
  [[nodiscard]] bool link_to_victim(std::string_view rel) const {
    // Several links in one test share the folder, and the secret is written just once, so a later
    // call cannot repair damage that victim() should reveal. A test that adds to victim does so
    // after this call, or the secret would be missing.
    if (!dir.exists("victim")) dir.write("victim/secret", "secret");
    return test::make_link(dir.at(rel), dir.at("victim"));
  }

  // Names in this snapshot are relative to victim, hence "secret" and not "victim/secret".
  [[nodiscard]] Snapshot victim() const { return dir.snapshot("victim"); }

  // GoogleTest builds a new fixture for each test, so no test sees the files of another.
  TempDir dir;
};

TEST_F(DirectoryTest, OpensEachKindOfPathAsItShould) {
  dir.write("a/b/file", "x");
  EXPECT_EQ(must(Directory::open(dir.at("a/b"))).path(), dir.at("a/b"));
  // Climbs until there is no parent, to try the one folder that has no name inside another.
  Path root = dir.path();
  while (root.parent()) root = *root.parent();
  EXPECT_TRUE(Directory::open(root));
  struct Case {
    std::string rel;
    Kind kind;
  };
  // What stands in the way decides the kind: "a/missing/b" stops at a name that does not exist,
  // "a/b/file/c" at one that exists but is a file.
  for (const auto& [rel, kind] : std::vector<Case>{{"missing", Kind::NotFound},
                                                   {"a/missing/b", Kind::NotFound},
                                                   {"a/b/file", Kind::NotADirectory},
                                                   {"a/b/file/c", Kind::NotADirectory}}) {
    EXPECT_EQ(must_fail(Directory::open(dir.at(rel))).kind, kind) << rel;
  }
  EXPECT_FALSE(Directory::open(Path("a/b")));
  // This path would lead to a folder that exists, so the failure comes from the ".." in it.
  EXPECT_FALSE(Directory::open(dir.at("a/../a/b")));
}

TEST_F(DirectoryTest, RefusesALinkAnywhereOnThePath) {
  dir.write("real/sub/file", "x");
  if (!link_to_victim("link")) GTEST_SKIP() << "no links on this system";
  // Makes "link/sub" lead to a real folder. Without it, the open could fail because the name is
  // missing and not because of the link.
  dir.mkdir("victim/sub");
  for (const std::string rel : {"link", "link/sub"}) {
    EXPECT_EQ(must_fail(Directory::open(dir.at(rel))).kind, Kind::Link) << rel;
  }
  EXPECT_TRUE(Directory::open(dir.at("real/sub")));
}

TEST_F(DirectoryTest, ChildrenThatAreLinksAreDescribedAndNeverEntered) {
  dir.mkdir("held");
  if (!link_to_victim("held/folder")) GTEST_SKIP() << "no links on this system";
  ASSERT_TRUE(test::make_link(dir.at("held/file"), dir.at("victim/secret")));
  const Directory held = must(Directory::open(dir.at("held")));

  // One link leads to a folder and the other to a file, and both must give the same results:
  // opening reports Link, creating reports AlreadyExists, and child_info describes the link
  // itself.
  for (const std::string name : {"folder", "file"}) {
    EXPECT_EQ(must_fail(held.open_directory(name)).kind, Kind::Link) << name;
    EXPECT_EQ(must_fail(held.open_or_create_directory(name)).kind, Kind::Link) << name;
    EXPECT_EQ(must_fail(held.open_file(name)).kind, Kind::Link) << name;
    EXPECT_EQ(must(held.child_info(name)).type, FileType::Link) << name;
    EXPECT_EQ(must_fail(held.create_new_file(name)).kind, Kind::AlreadyExists) << name;
    EXPECT_EQ(must_fail(held.create_directory(name)).kind, Kind::AlreadyExists) << name;
    EXPECT_EQ(must_fail(held.set_mtime(name, 86'400)).kind, Kind::Link) << name;
  }
  EXPECT_EQ(must(children_of(held)).at("folder").type, FileType::Link);
  EXPECT_EQ(victim(), (Snapshot{{"secret", "secret"}}));
  // The snapshot holds names and contents but no times, so the refused set_mtime is checked here:
  // 86'400 seconds would show as 86'400'000'000'000 nanoseconds.
  EXPECT_NE(must(held.child_info("folder")).mtime_ns, 86'400'000'000'000);
}

TEST_F(DirectoryTest, AFolderSwappedForALinkJustBeforeTheCallIsNeverWrittenThrough) {
  dir.mkdir("dest/sub");
  if (!link_to_victim("elsewhere")) GTEST_SKIP() << "no links on this system";
  const Directory dest = must(Directory::open(dir.at("dest")));
  // Both handles are opened before the hook is set. Opening sub under the hook would report
  // dest/sub and set off the swap too early.
  const Directory sub = must(dest.open_directory("sub"));
  std::vector<std::string> seen;
  const Hook swap([&](std::string_view operation, const Path& item) {
    seen.emplace_back(operation);
    // Creating the file reports dest/sub/file and opening the child reports dest/sub, so each of
    // the two calls below sets off one swap.
    if (item == dir.at("dest/sub/file") || item == dir.at("dest/sub")) {
      dir.rename("dest/sub", "dest/moved");
      ASSERT_TRUE(test::make_link(dir.at("dest/sub"), dir.at("victim")));
    }
  });

  must(must(sub.create_new_file("file")).write_all("mine"));
  // One entry shows that the hook ran once, and so that the swap did take place before the file
  // was made. Writing to the File is not reported.
  EXPECT_EQ(seen, std::vector<std::string>{"create_new_file"});
  // The handle followed its folder to the new name. A lookup by path would have gone through the
  // link and left the file in victim.
  EXPECT_EQ(dir.read("dest/moved/file"), "mine");

  // The same swap just before a child is opened: the link is what is found, and it is refused.
  dir.remove("dest/sub");
  // Puts the tree back as it was, which frees the name dest/moved for the hook's next rename.
  dir.rename("dest/moved", "dest/sub");
  EXPECT_EQ(must_fail(dest.open_directory("sub")).kind, Kind::Link);
  EXPECT_EQ(victim(), (Snapshot{{"secret", "secret"}}));
}

TEST_F(DirectoryTest, StaysTheFolderItOpenedWhenRenamed) {
  dir.write("old/kept", "kept");
  const Directory held = must(Directory::open(dir.at("old")));
  dir.rename("old", "new");
  // An empty folder takes the former name as a decoy: a handle that worked by path would create
  // its files here, and the snapshot would list them under "old/".
  dir.mkdir("old");

  must(must(held.create_new_file("made")).write_all("made"));
  must(held.create_directory("folder"));
  EXPECT_EQ(read_all(must(held.open_file("kept"))), "kept");
  // In a snapshot, a name that ends in a slash is a folder, and its content is empty.
  EXPECT_EQ(dir.snapshot(), (Snapshot{{"old/", ""},
                                      {"new/", ""},
                                      {"new/kept", "kept"},
                                      {"new/made", "made"},
                                      {"new/folder/", ""}}));
}

TEST_F(DirectoryTest, ListsAsListDirectoryDoesAndAgain) {
  dir.write("held/a", "12345", 4'000'000'000);
  dir.write("held/sub/b", "");
  // The names have 201 to 203 characters, over 60'000 in all, so the listing is too long for a
  // small buffer to hold at once.
  for (int n = 0; n < 300; ++n) dir.write("held/" + std::string(200, 'n') + std::to_string(n), "");
  const Directory held = must(Directory::open(dir.at("held")));

  std::map<std::string, FileInfo> by_path;
  // The listing by path serves as the reference for both listings by handle.
  must(list_directory(dir.at("held"), [&](std::string_view name, const SystemResult<FileInfo>& i) {
    by_path.emplace(name, must(i));
  }));
  const auto first = must(children_of(held));
  // The same handle is listed again: if the first pass left its position at the end, this one
  // would come back empty.
  const auto second = must(children_of(held));
  // 300 long names plus "a" and "sub". The file inside sub is not counted, as a listing goes one
  // level deep.
  ASSERT_EQ(first.size(), 302U);
  for (const auto& listing : {first, second}) {
    // With equal sizes, finding each reference name in the listing proves that both hold the same
    // names.
    ASSERT_EQ(listing.size(), by_path.size());
    for (const auto& [name, info] : by_path) EXPECT_TRUE(same(listing.at(name), info)) << name;
  }
  EXPECT_EQ(first.at("sub").type, FileType::Directory);
  EXPECT_EQ(first.at("a").size, 5U);
}

TEST_F(DirectoryTest, OpensCreatesAndDescribesFiles) {
  dir.write("held/file", "content", 86'400);
  dir.mkdir("held/folder");
  const Directory held = must(Directory::open(dir.at("held")));

  File opened = must(held.open_file("file"));
  // Read before the File is moved into read_all below, and compared there with what a lookup by
  // name gives.
  const FileInfo info = must(opened.info());
  EXPECT_EQ(info.type, FileType::File);
  EXPECT_EQ(info.size, 7U);
  EXPECT_EQ(info.mtime_ns, 86'400'000'000'000);
  EXPECT_EQ(read_all(std::move(opened)), "content");
  EXPECT_TRUE(same(must(held.child_info("file")), info));

  EXPECT_EQ(must_fail(held.open_file("folder")).kind, Kind::IsADirectory);
  EXPECT_EQ(must_fail(held.open_file("missing")).kind, Kind::NotFound);
  EXPECT_EQ(must_fail(held.open_directory("file")).kind, Kind::NotADirectory);
  EXPECT_EQ(must_fail(held.open_directory("missing")).kind, Kind::NotFound);
  for (const std::string taken : {"file", "folder"}) {
    EXPECT_EQ(must_fail(held.create_new_file(taken)).kind, Kind::AlreadyExists) << taken;
    EXPECT_EQ(must_fail(held.create_directory(taken)).kind, Kind::AlreadyExists) << taken;
  }

  File made = must(held.create_new_file("new"));
  must(made.write_all("new"));
  EXPECT_EQ(must(made.info()).size, 3U);
  // The time is set after the write, which would otherwise change it. It is given in seconds and
  // read back in nanoseconds, so 172'800 becomes 172'800'000'000'000.
  must(held.set_mtime("new", 172'800));
  EXPECT_EQ(must(held.child_info("new")).mtime_ns, 172'800'000'000'000);
  EXPECT_EQ(dir.read("held/new"), "new");
}

TEST_F(DirectoryTest, OpenOrCreateMakesOnlyWhatIsMissing) {
  dir.write("held/there/kept", "kept");
  dir.write("held/file", "");
  const Directory held = must(Directory::open(dir.at("held")));
  // The folder exists already: "kept" must survive next to the new file, as the snapshot at the
  // end checks.
  must(must(held.open_or_create_directory("there")).create_new_file("added"));
  const Directory made = must(held.open_or_create_directory("made"));
  EXPECT_EQ(made.path(), dir.at("held/made"));
  must(made.create_directory("deeper"));
  // A file under that name is neither replaced nor opened, and stays in the snapshot.
  EXPECT_EQ(must_fail(held.open_or_create_directory("file")).kind, Kind::NotADirectory);
  EXPECT_EQ(dir.snapshot("held"), (Snapshot{{"there/", ""},
                                            {"there/kept", "kept"},
                                            {"there/added", ""},
                                            {"file", ""},
                                            {"made/", ""},
                                            {"made/deeper/", ""}}));
}

TEST_F(DirectoryTest, RemovesFilesAndLinksButNeverTheirTargetsNorFolders) {
  dir.write("held/file", "");
  dir.write("held/folder/kept", "kept");
  const Directory held = must(Directory::open(dir.at("held")));
  must(held.remove_file("file"));
  // The second removal fails because the first one worked.
  EXPECT_EQ(must_fail(held.remove_file("file")).kind, Kind::NotFound);
  EXPECT_EQ(must_fail(held.remove_file("folder")).kind, Kind::IsADirectory);
  EXPECT_EQ(dir.snapshot("held"), (Snapshot{{"folder/", ""}, {"folder/kept", "kept"}}));

  // The skip comes this late so that the checks on plain files and folders run on systems without
  // links too.
  if (!link_to_victim("held/link")) GTEST_SKIP() << "no links on this system";
  ASSERT_TRUE(test::make_link(dir.at("held/file_link"), dir.at("victim/secret")));
  // This link leads to a folder and is removed all the same, while the real folder above gave
  // IsADirectory: what counts is the entry, not its target.
  must(held.remove_file("link"));
  must(held.remove_file("file_link"));
  EXPECT_EQ(dir.snapshot("held"), (Snapshot{{"folder/", ""}, {"folder/kept", "kept"}}));
  EXPECT_EQ(victim(), (Snapshot{{"secret", "secret"}}));
}

TEST_F(DirectoryTest, MovesOnlyToAFreeName) {
  dir.write("held/from", "from");
  dir.write("held/file", "file");
  dir.mkdir("held/folder");
  const Directory held = must(Directory::open(dir.at("held")));
  std::vector<std::string> taken = {"file", "folder"};
  // The target does not exist, so a check that followed the link would find the name free. Without
  // links the other two names are still tried.
  if (test::make_link(dir.at("held/dangling"), dir.at("nowhere"))) taken.emplace_back("dangling");
  for (const std::string& name : taken) {
    EXPECT_EQ(must_fail(held.move_without_replacing("from", name)).kind, Kind::AlreadyExists)
        << name;
  }
  EXPECT_EQ(must_fail(held.move_without_replacing("missing", "free")).kind, Kind::NotFound);
  must(held.move_without_replacing("from", "free"));
  EXPECT_EQ(dir.read("held/free"), "from");
  EXPECT_EQ(dir.read("held/file"), "file");
  EXPECT_FALSE(dir.exists("held/from"));
  // Nothing was created through the dangling link.
  EXPECT_FALSE(dir.exists("nowhere"));
}

TEST_F(DirectoryTest, RefusesNamesThatLeadOutOfTheFolder) {
  dir.write("held/file", "");
  dir.write("outside", "");
  const Directory held = must(Directory::open(dir.at("held")));
  // "outside" exists next to held, so "../outside" would reach a real file if it were resolved.
  for (const std::string name : {"..", ".", "", "../outside", "sub/../../outside"}) {
    EXPECT_FALSE(held.open_file(name)) << name;
    EXPECT_FALSE(held.remove_file(name)) << name;
    EXPECT_FALSE(held.open_directory(name)) << name;
    EXPECT_FALSE(held.child_info(name)) << name;
    // Each refusal leaves "file" in place as the source for the next round.
    EXPECT_FALSE(held.move_without_replacing("file", name)) << name;
  }
  EXPECT_TRUE(dir.exists("outside"));
}

TEST_F(DirectoryTest, TheHookSeesEachCallWithItsItem) {
  dir.write("held/file", "");
  const Directory held = must(Directory::open(dir.at("held")));
  std::vector<std::pair<std::string, Path>> seen;
  {
    // The inner scope ends the recording, so the removal after it must not appear in the list.
    const Hook record(
        [&](std::string_view operation, const Path& item) { seen.emplace_back(operation, item); });
    must(held.list([](std::string_view, const SystemResult<FileInfo>&) {}));
    must(held.child_info("file"));
    must(held.move_without_replacing("file", "moved"));
  }
  must(held.remove_file("moved"));
  // A listing reports the folder itself, a lookup the child, and a move its source, not its
  // destination.
  const std::vector<std::pair<std::string, Path>> expected = {
      {"list", dir.at("held")},
      {"child_info", dir.at("held/file")},
      {"move_without_replacing", dir.at("held/file")}};
  EXPECT_EQ(seen, expected);
}

}  // namespace
}  // namespace nimbrale::platform

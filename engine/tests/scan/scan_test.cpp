/*
 * Scans small temporary trees and checks which paths come back as entries, which are skipped with
 * a reason and which count as unreadable. The distinction matters because a path that is merely
 * absent can be taken for deleted, so `keeps` must answer true for what is there but unseen.
 * Faults that a real disk does not give on demand come from listing functions passed to
 * `scan_folder` in place of its own. The tests that need a link skip themselves where none can be
 * made. The names that the server refuses are checked apart, on plain strings.
 */
#include "engine/src/scan/scan.h"

#include <gmock/gmock.h>

#include "engine/src/scan/refused_names.h"
#include "engine/src/temporary_name.h"
#include "engine/tests/link_swap.h"
#include "platform/testing/disk.h"
#include "tests/support/expect.h"
#include "tests/support/temp_dir.h"

namespace nimbrale {
namespace {

using platform::ChildVisitor;
using platform::FileInfo;
using platform::SystemError;
using platform::SystemResult;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Key;
using testing::Pair;

// Keeps the order of the scan, so that a comparison with the result also checks the sorting.
std::vector<std::string> rels(const LocalScan& scan) {
  std::vector<std::string> all;
  for (const ScannedItem& item : scan.entries) all.push_back(item.rel);
  return all;
}

SystemError disk_fault() { return {SystemError::Kind::Other, std::nullopt, "panne"}; }

TEST(Scan, ListsInByteOrderWithoutTheIgnoredNames) {
  const TempDir root;
  for (const char* rel :
       {"a/z", "a.txt", "a b/c", "a0", "~", "x.tmp/gardé", ".sync", "Thumbs.db/y", "a/Thumbs.DB",
        "~$rapport.docx", "notes.TMP", "$RECYCLE.BIN/f", "a/System Volume Information/f"}) {
    root.write(rel, "12345", 1'600'000'000);
  }

  const LocalScan scan = must(scan_folder(root.path()));

  // Whole paths are compared, not folder by folder: space, '.', '/' and '0' are 0x20, 0x2E, 0x2F
  // and 0x30, so "a.txt" falls between the folder "a" and its child "a/z". Folders named
  // "Thumbs.db" and "x.tmp" stay, while files of such names go, whatever their case.
  EXPECT_THAT(rels(scan), ElementsAre(".sync", "Thumbs.db", "Thumbs.db/y", "a", "a b", "a b/c",
                                      "a.txt", "a/z", "a0", "x.tmp", "x.tmp/gardé", "~"));
  // The time is in nanoseconds: 1,600,000,000 s times 10^9. A folder, as in the next check,
  // carries zero for both size and time.
  EXPECT_EQ(scan.entries[0].state, (LocalEntry{5, 1'600'000'000'000'000'000, false}));
  EXPECT_EQ(scan.entries[1].state, (LocalEntry{0, 0, true}));
  // Ignored names leave no trace, not even a reason for skipping them.
  EXPECT_THAT(scan.skipped, IsEmpty());
}

// A download's own temporary file is told apart by its fresh part; a user's file that merely looks
// like one is theirs.
TEST(Scan, BacksUpFilesNamedLikeTemporariesAndListsADownloadsOwn) {
  const TempDir root;
  const std::string own = fresh_temporary_name("plan.pdf");
  for (const std::string& rel : std::vector<std::string>{
           ".rapport.docx.nbrltmp", ".x.0123456789abcdeg.nbrltmp", "a/" + own, own}) {
    root.write(rel, "1", 1'600'000'000);
  }
  // A folder is listed even under a freshly made temporary name; it is the fourth entry counted
  // below, next to "a" and the two lookalike files.
  root.mkdir(fresh_temporary_name("dossier"));
  const LocalScan scan = must(scan_folder(root.path()));
  EXPECT_THAT(rels(scan),
              testing::IsSupersetOf({".rapport.docx.nbrltmp", ".x.0123456789abcdeg.nbrltmp", "a"}));
  EXPECT_EQ(scan.entries.size(), 4U);
  EXPECT_THAT(scan.skipped, testing::UnorderedElementsAre(Key(own), Key("a/" + own)));
}

TEST(Scan, DoesNotFollowLinks) {
  const TempDir disk;
  disk.write("ailleurs/secret", "x");
  disk.mkdir("Docs");
  if (!platform::test::make_link(disk.at("Docs/lien"), disk.at("ailleurs"))) GTEST_SKIP();

  const LocalScan scan = must(scan_folder(disk.at("Docs")));

  EXPECT_THAT(scan.entries, IsEmpty());
  EXPECT_THAT(scan.skipped, ElementsAre(Pair("lien", "raccourci système (lien) non suivi")));
  // A link is reported but not kept, unlike a folder that could not be opened.
  EXPECT_FALSE(scan.keeps("lien"));
}

// Whoever can write a folder can swap it for a link between the moment that the walk judges it a
// folder and the moment that it lists it. Opened by then, it is listed as it was; not yet opened,
// it is kept, unseen, so that its copy stays on the server.
TEST(Scan, NeverListsWhatALinkSwappedForAJudgedFolderLeadsTo) {
  struct Case {
    const char* operation;
    std::vector<std::string> listed;
    bool kept;
  };
  for (const Case& swapped :
       {Case{"open_directory", {"a"}, true}, Case{"list", {"a", "a/mien.txt"}, false}}) {
    SCOPED_TRACE(swapped.operation);
    const TempDir disk;
    if (!LinkSwap::possible(disk)) GTEST_SKIP();
    disk.write("secret/paie.xlsx", "confidentiel");
    disk.write("Docs/a/mien.txt", "à moi");
    LinkSwap swap(disk, "Docs/a", "secret");
    swap.at(swapped.operation);

    const LocalScan scan = must(scan_folder(disk.at("Docs")));

    // Without this, a swap that never took place could go unnoticed.
    EXPECT_TRUE(swap.done());
    EXPECT_EQ(rels(scan), swapped.listed);
    // False in the second case because the file is listed itself and needs no protection.
    EXPECT_EQ(scan.keeps("a/mien.txt"), swapped.kept);
  }
}

TEST(Scan, RefusesARootThatALinkNowLeadsTo) {
  for (const char* swapped : {"Bureau/Docs", "Bureau"}) {
    SCOPED_TRACE(swapped);
    const TempDir disk;
    if (!LinkSwap::possible(disk)) GTEST_SKIP();
    disk.write("ailleurs/Docs/paie.xlsx", "confidentiel");
    disk.write("Bureau/Docs/mien.txt", "à moi");
    // The target changes with the level swapped, so that "Bureau/Docs" leads to "ailleurs/Docs"
    // both times. The scan must therefore notice a link above the root as well as at the root.
    LinkSwap(disk, swapped, swapped == std::string("Bureau") ? "ailleurs" : "ailleurs/Docs").now();

    EXPECT_EQ(must_fail(scan_folder(disk.at("Bureau/Docs"))).text(),
              disk.at("Bureau/Docs").display() +
                  " passe désormais par un lien (raccourci système) : rien n'est envoyé ni "
                  "supprimé sur Nimbrale tant que le dossier n'est pas remis à sa place");
  }
}

TEST(Scan, KeepsWhatIsThereButCannotBeSeen) {
  const TempDir root;
  root.mkdir("cassé");
  const auto list = [&](const platform::Directory& directory,
                        const ChildVisitor& visit) -> SystemResult<void> {
    // Any folder but the root reports one child and then fails, as a listing cut short would.
    if (directory.path() != root.path()) {
      visit("vu", FileInfo{});
      return fail(disk_fault());
    }
    visit("cassé", FileInfo{.type = platform::FileType::Directory});
    visit("nuage", FileInfo{.cloud_only = true});
    visit("opaque", fail(disk_fault()));
    visit(platform::test::non_unicode_name(), FileInfo{});
    return {};
  };

  const LocalScan scan = must(scan_folder(root.path(), list));

  // "cassé/vu" was reported before the failure, yet a partial listing adds no entries.
  EXPECT_THAT(rels(scan), ElementsAre("cassé"));
  // "cassé" comes last although the root reports it first: its failure is known only once its own
  // listing is tried.
  EXPECT_THAT(scan.unreadable,
              ElementsAre(Key(testing::HasSubstr("\uFFFD")), Key("opaque"), Key("cassé")));
  EXPECT_THAT(scan.skipped,
              ElementsAre(Pair(testing::_, "nom de fichier non pris en charge"), Key("nuage")));
  // What lies under an unreadable folder is kept at any depth, even a path that was never
  // reported. "nuage" is kept too, though it is only skipped.
  for (const char* rel : {"cassé/vu", "cassé/jamais/vu", "nuage", "opaque"}) {
    EXPECT_TRUE(scan.keeps(rel)) << rel;
  }
  // The match stops at a path separator; a bare prefix test would wrongly keep this sibling.
  EXPECT_FALSE(scan.keeps("cassé2"));
}

TEST(Scan, GivesNothingForARootThatItCannotRead) {
  const TempDir root;
  root.write("fichier", "");
  EXPECT_TRUE(must_fail(scan_folder(root.at("absent"))).is<EngineError::Io>());
  EXPECT_EQ(must_fail(scan_folder(root.at("fichier"))).text(),
            root.at("fichier").display() + " n'est pas un dossier");

  // At the root, a listing cut short fails the whole scan, where in a subfolder it only marks that
  // folder unreadable.
  const auto breaks_off = [](const platform::Directory&,
                             const ChildVisitor& visit) -> SystemResult<void> {
    visit("vu", FileInfo{});
    return fail(disk_fault());
  };
  EXPECT_EQ(must_fail(scan_folder(root.path(), breaks_off)).text(), "dossier illisible : panne");
}

TEST(RefusedNames, AreThoseThatTheServerCannotStoreOrTakesForItsOwn) {
  // Case does not matter, and the length limit is tested from both sides: one byte over is refused
  // here, the exact limit is accepted below.
  for (const std::string& name :
       {std::string(".htaccess"), std::string(".HTAccess"), std::string("x.part"),
        std::string("x.PART"), std::string("envoi.FilePart"), std::string("a\\b"),
        std::string("a\tb"), std::string(kLongestServerName + 1, 'a')}) {
    EXPECT_TRUE(server_refuses_name(name)) << name;
  }
  // Near misses: the ending counts only with its dot and only at the very end, so "part" and
  // "x.part.pdf" pass.
  for (const std::string& name :
       {std::string("htaccess"), std::string(".htaccess2"), std::string("part"),
        std::string("filepart"), std::string("x.partial"), std::string("x.part.pdf"),
        std::string("Été.pdf"), std::string(kLongestServerName, 'a')}) {
    EXPECT_FALSE(server_refuses_name(name)) << name;
  }
}

}  // namespace
}  // namespace nimbrale

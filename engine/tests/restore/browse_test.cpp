/*
 * Checks what the engine lists for a restore: one level of the server's folder, the previous
 * versions of a file, and the items of the bin that came from this folder.
 */
#include "engine/tests/protected_folder.h"

namespace nimbrale {
namespace {

using namespace std::chrono_literals;
using testing::AllOf;
using testing::ElementsAre;
using testing::Field;
using testing::IsEmpty;

using Browsing = ProtectedFolder;

TEST_F(Browsing, ListsOneLevelWithFoldersFirst) {
  // "a.doc" must come before "A.txt", which plain byte order would reverse, and "profond" lies one
  // level too deep to be listed.
  for (const char* rel : {"é é/A.txt", "é é/a.doc", "é é/b/profond"}) write(rel, "123");
  sync();
  const auto rel = [](const char* expected) { return Field(&RemoteItem::rel, expected); };

  EXPECT_THAT(must(engine.list_remote(folder(), "é é")),
              ElementsAre(AllOf(rel("é é/b"), Field(&RemoteItem::is_dir, true)),
                          AllOf(rel("é é/a.doc"), Field(&RemoteItem::size, 3)), rel("é é/A.txt")));
  EXPECT_THAT(must(engine.list_remote(folder(), "")), ElementsAre(rel("é é")));
  // A missing folder gives an empty list, whereas asking for the versions of a missing file is an
  // error.
  EXPECT_THAT(must(engine.list_remote(folder(), "absent")), IsEmpty());
}

TEST_F(Browsing, OffersPreviousVersionsOnly) {
  for (const char* content : {"1", "22", "333"}) {
    write("f", content);
    sync();
  }
  EXPECT_THAT(must(engine.versions(folder(), "f")),
              ElementsAre(Field(&VersionItem::size, 2), Field(&VersionItem::size, 1)));
  EXPECT_EQ(must_fail(engine.versions(folder(), "rapport.docx")).text(),
            "« rapport.docx » n'existe pas sur Nimbrale");
}

TEST_F(Browsing, ShowsOnlyThisFoldersTrashNewestFirst) {
  const std::string root = kRemoteRoot;
  // "Docs2" begins with the same letters as "Docs" but is another folder, so its "voisin" must
  // stay out.
  for (const std::string& path : {root + "/a/b.txt", root + "2/voisin", root + "/c"}) {
    cloud.put(path, "x");
    cloud.remove(path);
    // Gives each deletion its own time, on which the expected order rests.
    clock.advance(1s);
  }
  cloud.remove(root);

  EXPECT_THAT(must(engine.trash(folder())),
              ElementsAre(Field(&TrashItem::rel, "c"), Field(&TrashItem::rel, "a/b.txt")));
}

}  // namespace
}  // namespace nimbrale

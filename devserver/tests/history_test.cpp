/*
 * Checks what the server remembers of past contents: the versions of a file and the bin of deleted
 * items. Versions are addressed by file id and deleted items by their name in the bin, so tests
 * note ids before deleting. Restoring is a MOVE inside the bin's own area, after which device_
 * shows where the item came back.
 */
#include "devserver/tests/server_test.h"

namespace nimbrale::devserver {
namespace {

using testing::ElementsAre;
using testing::EndsWith;
using testing::IsEmpty;

class History : public ServerTest {
 protected:
  // The name is the one in the bin, with its deletion time, such as "d.d1700000000". The
  // destination only repeats it: the item returns to the place it was deleted from.
  int restore(const std::string& name) {
    return send("MOVE", dav("trashbin", "trash/" + name),
                {{"Destination", dav("trashbin", "restore/" + name)}})
        .status;
  }
  // The path must exist, since the result of stat is dereferenced unchecked.
  std::string id_of(const std::string& path) { return std::to_string(device_.stat(path)->id); }
};

TEST_F(History, ListsEveryContentAsAVersionWithoutChecksumOrId) {
  device_.put("d/a", "old", {.mtime = 100'000});
  device_.put("d/a", "current", {.mtime = 200'000});
  const std::string versions = dav("versions", "versions/" + id_of("d/a"));

  const std::string xml = list(versions, "<getcontentlength/><f:fileid/><f:checksums/>");
  EXPECT_THAT(contents_of("d:href", xml),
              ElementsAre(EndsWith("/"), EndsWith("/100000"), EndsWith("/200000")));
  // contents_of does not match a self-closing tag, so a property merely named as missing does not
  // count here.
  EXPECT_THAT(contents_of("oc:fileid", xml), IsEmpty());
  EXPECT_THAT(contents_of("oc:checksums", xml), IsEmpty());

  device_.remove("d");
  // Deleting the enclosing folder hides the versions; restoring it brings them back under the same
  // id.
  EXPECT_EQ(send("PROPFIND", versions).status, 404);
  EXPECT_EQ(restore("d.d1700000000"), 201);
  EXPECT_EQ(send("GET", versions + "/100000").body, "old");
}

TEST_F(History, ListsADeletedFolderOnceAndRestoresItWhole) {
  device_.put("top/R&D/a", "x");
  const std::string id = id_of("top/R&D");
  const std::string checksum = device_.stat("top/R&D/a")->checksum;
  // Moves the deletion time from 1700000000 to 1700000007, which the names in the bin then show.
  clock_.advance(std::chrono::seconds(7));
  EXPECT_EQ(send("DELETE", file("top/R&D")).status, 204);

  const std::string xml = list(dav("trashbin", "trash/"),
                               "<f:fileid/><e:trashbin-filename/><e:trashbin-original-location/>"
                               "<e:trashbin-deletion-time/>");
  EXPECT_THAT(contents_of("d:href", xml),
              ElementsAre(EndsWith("/trash/"), EndsWith("/trash/R%26D.d1700000007/")));
  EXPECT_THAT(
      contents_of("d:prop", xml),
      testing::Contains("<oc:fileid>" + id +
                        "</oc:fileid><nc:trashbin-filename>R&amp;D</nc:trashbin-filename>"
                        "<nc:trashbin-original-location>top/R&amp;D</nc:trashbin-original-location>"
                        "<nc:trashbin-deletion-time>1700000007</nc:trashbin-deletion-time>"));

  // The item needs its original parent: 409 while "top" is gone, 201 once it is back, then 404
  // because the item has left the bin.
  device_.remove("top");
  EXPECT_EQ(restore("R&D.d1700000007"), 409);
  device_.make_folder("top");
  EXPECT_EQ(restore("R&D.d1700000007"), 201);
  EXPECT_EQ(restore("R&D.d1700000007"), 404);
  EXPECT_EQ(device_.stat("top/R&D/a")->checksum, checksum);
}

TEST_F(History, KeepsNamesakesApartInTheBinAndOnTheirReturn) {
  // The test does not advance the clock between deletions, yet each item can be restored by its
  // own name.
  for (const char* content : {"first", "second", "third"}) {
    device_.put("a.tar.gz", content);
    device_.remove("a.tar.gz");
  }
  for (const TrashInfo& item : device_.trash()) EXPECT_EQ(restore(item.name), 201);
  // The first one back takes the original name; the others get their mark before the last
  // extension only.
  EXPECT_EQ(device_.snapshot(), (Snapshot{{"a.tar.gz", "first"},
                                          {"a.tar (restored).gz", "second"},
                                          {"a.tar (restored 2).gz", "third"}}));
}

}  // namespace
}  // namespace nimbrale::devserver

/*
 * Checks file requests over WebDAV against the store behind them: refusals, ids, checksums, times,
 * listings, quota, ranges, and large or broken bodies. Tests act on one side, through send or
 * device_, and often look at the other, so that answers and stored state are held against each
 * other. The last test builds its own Server on a temporary folder in order to count what remains
 * on the disk.
 */
#include <fmt/core.h>

#include "devserver/tests/server_test.h"
#include "platform/src/system/file_system.h"
#include "platform/src/system/sha256.h"

namespace nimbrale::devserver {
namespace {

using testing::ElementsAre;
using testing::EndsWith;
using testing::HasSubstr;
using testing::SizeIs;
using Files = ServerTest;

TEST_F(Files, RefusesWrongPlacesAndNames) {
  device_.put("folder/file", "x");
  const Snapshot before = device_.snapshot();
  // The status depends on the method as well as the place: under a missing parent MKCOL gets 409
  // and PUT gets 404. Reserved names and endings are matched whatever their case, as ".HTaccess"
  // and "a.FilePart" show.
  const struct {
    std::string method;
    std::string path;
    int status;
  } cases[] = {
      {"MKCOL", "missing/new", 409},
      {"MKCOL", "folder/file/new", 409},
      {"MKCOL", "folder", 405},
      {"MKCOL", "folder/file", 405},
      {"PUT", "missing/new", 404},
      {"PUT", "folder/file/new", 404},
      {"PUT", "folder", 409},
      {"PUT", "a\\b", 400},
      {"PUT", "a\nb", 400},
      {"PUT", std::string(251, 'n'), 400},
      {"PUT", "a\x1f", 400},
      {"MKCOL", "a\tb", 400},
      {"MKCOL", std::string(251, 'n'), 400},
      {"PUT", ".htaccess", 500},
      {"GET", "folder/.HTaccess", 500},
      {"PROPFIND", ".htaccess", 500},
      {"DELETE", ".htaccess/x", 500},
      {"MKCOL", ".htaccess", 400},
      {"MKCOL", ".Htaccess/x", 500},
      {"PUT", "a.filepart", 400},
      {"MKCOL", "a.FilePart", 400},
      {"PUT", "a.PART", 400},
      {"MKCOL", "Lot.part", 405},
      {"GET", "Lot.part", 503},
      {"PUT", "Lot.part/f", 500},
      {"MKCOL", "Lot.part/sub", 409},
      {"GET", "missing", 404},
      {"PATCH", "missing", 404},
      {"DELETE", "missing", 404},
      {"PROPFIND", "missing", 404},
  };
  for (const auto& [method, path, status] : cases) {
    // One set of headers serves the whole table; only PUT carries a body.
    const Reply reply = send(method, file(path), {{"X-Recalculate-Hash", "sha256"}},
                             method == "PUT" ? Body("new") : Body());
    EXPECT_EQ(reply.status, status) << method << " " << path;
    EXPECT_THAT(contents_of("s:message", reply.body), SizeIs(1));
  }
  // None of the refused requests may have changed the store, not even in part.
  EXPECT_EQ(device_.snapshot(), before);
  // The limit on a name lies between 250 bytes, accepted here, and the 251 refused above.
  EXPECT_EQ(send("PUT", file(std::string(250, 'n')), {}, "").status, 201);

  // A missing name ending in ".part" is listed as if it stood there.
  const Reply phantom = send("PROPFIND", file("Lot.part"), {{"Depth", "1"}});
  EXPECT_EQ(phantom.status, 207);
  EXPECT_THAT(phantom.body, HasSubstr("<d:getetag/>"));
  EXPECT_FALSE(device_.stat("Lot.part"));
}

TEST_F(Files, KeepsTheFileIdAndTrustsTheChecksumHeader) {
  // The header is stored unverified, so even a checksum that cannot match the content is kept as
  // given.
  const Reply first = send("PUT", file("a"), {{"OC-Checksum", "SHA256:wrong"}}, "one");
  EXPECT_EQ(first.status, 201);
  // The header begins with the id padded to eight digits: an id of 42 would give "00000042".
  EXPECT_THAT(first.header("OC-FileId"),
              testing::StartsWith(fmt::format("{:08}d", device_.stat("a")->id)));
  EXPECT_THAT(first.header("ETag"), testing::AllOf(testing::StartsWith("\""), EndsWith("\"")));
  EXPECT_EQ(device_.stat("a")->checksum, "SHA256:wrong");

  // Overwriting keeps the id but changes the ETag, and a PUT without a checksum header clears the
  // stored checksum instead of leaving the stale one.
  const Reply second = send("PUT", file("a"), {}, "two");
  EXPECT_EQ(second.status, 204);
  EXPECT_EQ(second.header("OC-FileId"), first.header("OC-FileId"));
  EXPECT_NE(second.header("ETag"), first.header("ETag"));
  EXPECT_EQ(device_.stat("a")->checksum, "");
}

TEST_F(Files, ChokesOnEarlyTimes) {
  // 86400 seconds is exactly one day after the epoch and is still refused; 86401, below, is the
  // first time accepted.
  for (const char* time : {"86400", "0", "-5"}) {
    EXPECT_EQ(send("PUT", file("a"), {{"X-OC-Mtime", time}}, "x").status, 500) << time;
  }
  EXPECT_EQ(send("PUT", file("b"), {{"X-OC-Mtime", "86401"}}, "x").status, 201);
  EXPECT_EQ(device_.stat("b")->mtime, 86401);
}

TEST_F(Files, RehashRevealsDamageAndReplacesTheStoredChecksum) {
  device_.put("a", "sound");
  device_.corrupt("a");
  // corrupt changes the bytes but not the stored checksum, so only hashing the content reveals the
  // damage.
  EXPECT_EQ(device_.stat("a")->checksum, "SHA256:" + platform::sha256_hex("sound"));
  const std::string damaged = send("GET", file("a")).body;
  EXPECT_NE(damaged, "sound");

  // The new checksum is that of the damaged bytes and replaces the old one. After this the stored
  // checksum agrees with the content again, so it has to be compared before a rehash is stored.
  const Reply reply = send("PATCH", file("a"), {{"X-Recalculate-Hash", "sha256"}});
  EXPECT_EQ(reply.status, 204);
  EXPECT_EQ(reply.header("OC-Checksum"), "SHA256:" + platform::sha256_hex(damaged));
  EXPECT_EQ(device_.stat("a")->checksum, reply.header("OC-Checksum"));
}

TEST_F(Files, ListsOneLevelInComposedForm) {
  device_.put("d/sub/deep", "12345");
  // The name is sent as "e" followed by a combining accent and comes back as the single character
  // "é", encoded %c3%a9. Code that compares names has to expect the composed form.
  send("PUT", file("d/e\u0301 &"), {{"X-OC-Mtime", "1700000000"}, {"OC-Checksum", "A:1"}}, "abc");

  const std::string xml = list(
      file("d"), "<resourcetype/><getcontentlength/><getlastmodified/><f:checksums/><f:size/>");
  const std::string root = "/cloud/remote.php/dav/files/camille/d/";
  EXPECT_THAT(contents_of("d:href", xml), ElementsAre(root, root + "sub/", root + "%c3%a9%20%26"));
  // The folder counts everything beneath it: 5 bytes in sub plus 3 in the file make 8. The file
  // "deep" itself is not listed, being two levels down.
  EXPECT_THAT(contents_of("oc:size", xml), ElementsAre("8", "5", "3"));
  // Index 1 is the folder's second propstat, which gathers the properties it does not have; the
  // first holds those found. The last file has them all and so needs a single propstat.
  EXPECT_THAT(contents_of("d:propstat", xml).at(1),
              "<d:prop><d:getcontentlength/><oc:checksums/></d:prop>"
              "<d:status>HTTP/1.1 404 Not Found</d:status>");
  EXPECT_THAT(contents_of("d:propstat", xml).back(),
              "<d:prop><d:resourcetype/><d:getcontentlength>3</d:getcontentlength>"
              "<d:getlastmodified>Tue, 14 Nov 2023 22:13:20 GMT</d:getlastmodified>"
              "<oc:checksums><oc:checksum>A:1</oc:checksum></oc:checksums><oc:size>3</oc:size>"
              "</d:prop><d:status>HTTP/1.1 200 OK</d:status>");
  EXPECT_THAT(list(file("d/sub/deep"), "<getetag/>"), HasSubstr("<d:getetag>&quot;"));
  EXPECT_THAT(contents_of("d:href", send("PROPFIND", file("d"), {{"Depth", "0"}}).body), SizeIs(1));
}

TEST_F(Files, AnswersAPropertyOnlyInItsOwnNamespace) {
  device_.put("a", "x");
  // Here the prefix oc is bound to another namespace, so the property is not found although the
  // server uses the same prefix in its answers. Below, the prefix f bound to the right namespace
  // does find it.
  const std::string xml = list(file("a"), R"(<oc:fileid xmlns:oc="urn:other"/>)");
  EXPECT_THAT(xml, HasSubstr(R"(xmlns:oc="http://devserver.example/ns/files")"));
  EXPECT_THAT(contents_of("d:status", xml), ElementsAre("HTTP/1.1 404 Not Found"));
  EXPECT_THAT(contents_of("oc:fileid", list(file("a"), "<f:fileid/>")),
              ElementsAre(std::to_string(device_.stat("a")->id)));
}

TEST_F(Files, EnforcesTheQuota) {
  device_.set_quota(10);
  // With 6 of 10 bytes used, 5 more do not fit. Replacing the 6 bytes with 10 does, since the old
  // content no longer counts, and deleting the file makes room for the 5.
  EXPECT_EQ(send("PUT", file("a"), {}, "123456").status, 201);
  EXPECT_EQ(send("PUT", file("b"), {}, "12345").status, 507);
  EXPECT_EQ(send("PUT", file("a"), {}, "1234567890").status, 204);
  EXPECT_EQ(send("DELETE", file("a")).status, 204);
  EXPECT_EQ(send("PUT", file("b"), {}, "12345").status, 201);
}

TEST_F(Files, CarriesLargeBodiesBothWaysOnOneConnection) {
  std::string content;
  // Running numbers make the content differ from place to place, so a lost or swapped block would
  // show in the comparison.
  for (int i = 0; content.size() < 9'000'000; ++i) content += std::to_string(i);
  EXPECT_EQ(send("PUT", file("missing/big"), {}, content).status, 404);
  EXPECT_EQ(send("PUT", file("big"), {}, content).status, 201);
  // A plain comparison keeps nine megabytes of text out of the failure message.
  EXPECT_TRUE(send("GET", file("big")).body == content);

  const std::vector<Request> requests = server_.requests();
  ASSERT_THAT(requests, SizeIs(3));
  // For a body this large the log keeps the size but not the text.
  EXPECT_EQ(requests[1].body_size, content.size());
  EXPECT_EQ(requests[1].body, "");
  // The third request is still on connection 1, so the refused upload did not cost the client its
  // connection.
  EXPECT_EQ(requests[2].connection, 1);
}

TEST_F(Files, GiveAnOpenRangeOnlyOfTheContentThatTheETagNames) {
  device_.put("a", "0123456789");
  const std::string etag = send("GET", file("a")).header("ETag");
  // An empty ETag would make the If-Range case below meaningless, so the test stops here.
  ASSERT_THAT(etag, testing::StartsWith("\""));
  // A part is given only for an open range that starts inside the content, with If-Range absent or
  // equal to the ETag. On ten bytes, "bytes=10-" starts just past the end and gets the whole file,
  // as does the closed range "bytes=2-4".
  const struct {
    Headers headers;
    int status;
    std::string body;
  } cases[] = {
      {{{"Range", "bytes=4-"}}, 206, "456789"},
      {{{"Range", "bytes=4-"}, {"If-Range", etag}}, 206, "456789"},
      {{{"Range", "bytes=4-"}, {"If-Range", "\"autre\""}}, 200, "0123456789"},
      {{{"Range", "bytes=10-"}}, 200, "0123456789"},
      {{{"Range", "bytes=2-4"}}, 200, "0123456789"},
  };
  for (const auto& [headers, status, body] : cases) {
    const Reply reply = send("GET", file("a"), headers);
    EXPECT_EQ(reply.status, status) << headers.front().second;
    EXPECT_EQ(reply.body, body);
    EXPECT_EQ(reply.header("Content-Range"), status == 206 ? "bytes 4-9/10" : "");
  }
}

TEST_F(Files, StoresNothingOfABodyCutShort) {
  platform::HttpRequest put = request("PUT", file("a"));
  // Announces 1,000,000 bytes but supplies none from offset 500,000 on, in pieces of at most
  // 10,000, so the upload breaks off midway.
  put.body = {1'000'000, [](std::uint64_t offset, std::span<char> buffer) {
                return offset < 500'000 ? std::min<std::size_t>(buffer.size(), 10'000) : 0;
              }};
  must_fail(client_->send(put));
  // The request has to have reached the server before the store is examined; going offline then
  // ends the exchange.
  ASSERT_TRUE(eventually([&] { return !server_.requests().empty(); }));
  server_.go_offline();
  EXPECT_FALSE(device_.exists("a"));
}

TEST(Contents, LeaveTheDiskOnceNothingHoldsThem) {
  const TempDir folder;
  const auto stored = [&] {
    int count = 0;
    must(platform::list_directory(folder.path(), [&](auto&&...) { ++count; }));
    return count;
  };
  const Server server(folder.path(), {});
  server.device().put("d/a", "one", {.mtime = 100'000});
  server.device().put("d/a", "two", {.mtime = 200'000});
  server.device().remove("d");
  // The older version and the current content both outlive the deletion, because the folder can
  // still be restored from the bin.
  EXPECT_EQ(stored(), 2);
  server.device().empty_trash();
  EXPECT_EQ(stored(), 0);
}

}  // namespace
}  // namespace nimbrale::devserver

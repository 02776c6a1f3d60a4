/*
 * Checks uploads in chunks: a folder is made with MKCOL, numbered chunks are PUT into it, and a
 * MOVE of its ".file" assembles them at the destination.
 */
#include "devserver/tests/server_test.h"

namespace nimbrale::devserver {
namespace {

using testing::ElementsAre;
using testing::EndsWith;

class Uploads : public ServerTest {
 protected:
  // Sends the same headers with each method; total is the size of the finished file, not of the
  // chunk.
  int upload(const std::string& method, const std::string& path, int total, const Body& body = {},
             const std::string& target = "é.bin") {
    const Headers headers = {{"Destination", file(target)},
                             {"OC-Total-Length", std::to_string(total)},
                             {"X-OC-Mtime", "1600000000"},
                             {"OC-Checksum", "SHA256:given"}};
    return send(method, dav("uploads", path), headers, body).status;
  }
};

TEST_F(Uploads, AssemblesChunksInNumericOrderOnce) {
  EXPECT_EQ(upload("PUT", "u/2", 5, "ab"), 404);
  EXPECT_EQ(upload("MKCOL", "u", 5), 201);
  EXPECT_EQ(upload("MKCOL", "u", 5), 405);
  // Sent before chunk 2 but listed after it: the order is by number, where text order would put
  // "10" first.
  EXPECT_EQ(upload("PUT", "u/10", 5, "cde"), 201);
  EXPECT_EQ(upload("PUT", "u/2", 5, "a"), 201);

  const std::string xml = list(dav("uploads", "u"), "<getcontentlength/>");
  EXPECT_THAT(contents_of("d:href", xml),
              ElementsAre(EndsWith("/u/"), EndsWith("/.file"), EndsWith("/2"), EndsWith("/10")));
  EXPECT_THAT(contents_of("d:getcontentlength", xml), ElementsAre("4", "1", "3"));
  // 1 + 3 bytes are one short of the 5 announced; the refusal keeps the chunks, so the upload can
  // be completed.
  EXPECT_EQ(upload("MOVE", "u/.file", 5), 400);
  EXPECT_EQ(device_.uploads(), (UploadListing{{"u", {{"2", 1}, {"10", 3}}}}));

  // Replacing the chunk brings the sum to 2 + 3 = 5.
  EXPECT_EQ(upload("PUT", "u/2", 5, "ab"), 204);
  EXPECT_EQ(upload("MOVE", "u/.file", 5, {}, ".HTaccess"), 500);
  EXPECT_EQ(upload("MOVE", "u/.file", 5), 201);
  EXPECT_EQ(upload("MOVE", "u/.file", 5), 404);
  EXPECT_EQ(send("GET", file("é.bin")).body, "abcde");
  EXPECT_EQ(device_.stat("é.bin")->checksum, "SHA256:given");
  EXPECT_EQ(device_.stat("é.bin")->mtime, 1'600'000'000);
}

TEST_F(Uploads, RefusesAChunkOfAFileThatCannotFit) {
  device_.set_quota(4);
  upload("MKCOL", "u", 5);
  // The single byte would fit in 4, but the announced total of 5 would not.
  EXPECT_EQ(upload("PUT", "u/1", 5, "a"), 507);
  EXPECT_EQ(upload("DELETE", "u", 5), 204);
  EXPECT_EQ(upload("DELETE", "u", 5), 404);
}

}  // namespace
}  // namespace nimbrale::devserver

/*
 * Injects prepared answers and faults into the local server and checks how the client hands them
 * on: status, headers, and a body that can be read in parts while it is still arriving. A body
 * that ends too early must be an error, and the client must not act by itself on redirects,
 * cookies or challenges.
 */
#include "platform/tests/system/http/fixture.h"

namespace nimbrale::platform {
namespace {

using HttpReceiving = HttpTest;

TEST_F(HttpReceiving, GivesStatusHeadersAndBody) {
  server_.inject(
      {}, Fault::answer(207, "bonjour", {{"OC-ETag", "x"}, {"ETag", R"("a:1")"}, {"etag", "b"}}));
  const auto response = must(client_->send(request("PROPFIND")));

  EXPECT_EQ(response->status(), 207);
  // Names match in any case and the first of two equal names wins. They match whole, so "OC" does
  // not find "OC-ETag".
  EXPECT_EQ(response->header("ETAG"), R"("a:1")");
  EXPECT_EQ(response->header("OC"), std::nullopt);
  // The argument caps this one read; the next goes on where it stopped, and at the end reading
  // gives an empty string.
  EXPECT_EQ(must(response->read_all(3)), "bon");
  EXPECT_EQ(must(response->read_all()), "jour");
  EXPECT_EQ(must(response->read_all()), "");
  EXPECT_EQ(must(fetch(request("HEAD"))), "");
}

TEST_F(HttpReceiving, ReadsAChunkedBody) {
  // Chunks of 3 and 4 bytes, then the empty chunk that ends the body.
  server_.inject({}, Fault::answer(200, "3\r\nbon\r\n4\r\njour\r\n0\r\n\r\n",
                                   {{"Transfer-Encoding", "chunked"}}));
  EXPECT_EQ(must(fetch(request("GET"))), "bonjour");
}

TEST_F(HttpReceiving, GivesTheStartOfABodyBeforeTheRestHasCome) {
  const std::string content = numbered_text(2'000'000);
  server_.inject({}, Fault::answer(200, content));
  const auto stall = server_.inject({}, Fault::stall().after_body_bytes(1'000'000));
  const auto response = must(client_->send(request("GET")));

  // The server holds back the second million until the stall is cleared below, so a client that
  // gathered the whole body first would never get past this line.
  const std::string start = must(response->read_all(500'000));
  stall.clear();
  EXPECT_TRUE(start + must(response->read_all()) == content);
}

TEST_F(HttpReceiving, TakesABodyCutShortForAnError) {
  // Ten bytes are sent. The first length is one too many; the second is 2^32 + 10, which cut to 32
  // bits would be 10 and make the short body look whole.
  for (const char* length : {"11", "4294967306"}) {
    SCOPED_TRACE(length);
    server_.inject({}, Fault::answer(200, "0123456789", {{"Content-Length", length}}).once());
    const auto response = must(client_->send(request("GET")));
    EXPECT_EQ(must_fail(response->read_all()).kind, Kind::Transport);
    EXPECT_FALSE(response->read_all()) << "asking again must not look like the end";
  }
}

TEST_F(HttpReceiving, FollowsNoRedirectKeepsNoCookieAndAnswersNoChallenge) {
  const devserver::Headers invitations = {{"Location", server_.url() + "/elsewhere"},
                                          {"Set-Cookie", "session=1; Path=/"},
                                          {"WWW-Authenticate", "NTLM"}};
  for (const int status : {301, 302, 307, 401, 200}) {
    // Makes the count below that of this status alone; a followed redirect or an answered
    // challenge would make it two.
    server_.clear_requests();
    server_.inject({}, Fault::answer(status, "", invitations).once());
    EXPECT_EQ(must(client_->send(request("GET")))->status(), status);
    EXPECT_EQ(server_.requests().size(), 1U);
    // From the second round on, an earlier answer has already offered a cookie.
    EXPECT_EQ(last_received().header("Cookie"), std::nullopt);
  }
}

}  // namespace
}  // namespace nimbrale::platform

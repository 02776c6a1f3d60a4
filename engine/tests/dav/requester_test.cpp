/*
 * Checks what surrounds each request of the client: the address, headers, retries, time limits and
 * the errors handed to callers. Responses are forced with inject and answer, and the test clock
 * records waits in place of sleeping, which lets the tests compare exact delays. When a connection
 * breaks, the client also asks for the account's quota to tell a full space from a network
 * failure. The last test swaps the HTTP client for a recorder that forwards requests to a real
 * one.
 */
#include "engine/src/dav/requester.h"

#include "base/src/settings.h"
#include "engine/src/dav/download.h"
#include "engine/src/dav/uploader.h"
#include "engine/tests/dav/cloud_test.h"

namespace nimbrale {
namespace {

using namespace std::chrono_literals;
using Requests = CloudTest;

TEST_F(Requests, BuildAddressesThatStayOnTheServer) {
  const DavClient other = client_of({"https://h.example:8443/cloud//", "l", "p", "jean d"});
  const std::string files = "https://h.example:8443/cloud/remote.php/dav/files/jean%20d/";
  EXPECT_EQ(other.file_url("//"), files);
  EXPECT_EQ(other.file_url("/é/a#b"), files + "%C3%A9/a%23b");
  // The href comes decoded with a trailing slash. It is encoded again and the slash dropped.
  EXPECT_EQ(other.href_url("/cloud/remote.php/dav/files/jean d/a/"), files + "a");
  // Whatever host an href names, the result must remain on the configured one, since requests
  // carry the account's credentials.
  for (const char* href : {"//evil.example/a", "@evil.example/a", "https://evil.example/a", ""}) {
    EXPECT_THAT(other.href_url(href), testing::StartsWith("https://h.example:8443/")) << href;
  }
}

TEST_F(Requests, NameTheComputerAndShareOneConnection) {
  DavClient named = must(DavClient::create(account_on(server), client_name("PC-ACCUEIL"), clock));
  must(named.ensure_dir("a"));
  // Some HTTP libraries add an Expect header before a large body and wait for the answer, so the
  // upload has to be large for the check below to mean anything.
  must(named.upload("a/f", source_of(varied_content(2'000'000))));
  must(named.server_checksum("a/f"));
  must(named.list_children("a"));
  // A missing folder is a valid result here, not an error.
  must(named.list_children("missing"));
  const auto folder = must(platform::Directory::open(local.path()));
  must(named.download(named.file_url("a/f"), {.folder = folder, .name = "f"}));
  must(named.account_info());

  for (const devserver::Request& request : server.requests()) {
    EXPECT_EQ(request.connection, 1) << request.method << ' ' << request.path;
    EXPECT_EQ(request.header("User-Agent"),
              fmt::format("Nimbrale Connecteur {} (PC-ACCUEIL)", settings::kVersion));
    EXPECT_EQ(request.header("Expect"), std::nullopt);
  }
}

TEST_F(Requests, OutlastAShortOutage) {
  server.inject({"MKCOL"}, Fault::status(503).times(2));
  must(client.ensure_dir("a"));
  EXPECT_TRUE(remote.exists("a"));
  // The delays are 2 seconds after the first failure and 8 after the second. The third attempt
  // succeeds.
  EXPECT_THAT(clock.sleeps(), ElementsAre(2s, 8s));
  EXPECT_THAT(log.lines(), ElementsAre("WARN nimbrale_sync::dav: MKCOL a : tentative 1 échouée",
                                       "WARN nimbrale_sync::dav: MKCOL a : tentative 2 échouée"));
}

TEST_F(Requests, GiveUpWithTheThirdFailure) {
  // Three different failures in turn. The error reported is that of the last one, with the message
  // taken from its body, and no wait follows it.
  server.inject({"DELETE"}, Fault::cut().once());
  server.inject({"DELETE"}, Fault::status(500).once());
  server.inject({"DELETE"}, Fault::answer(504, "<s:message>Trop lent</s:message>"));
  EXPECT_EQ(must_fail(client.delete_item("a")).text(), "DELETE a : réponse 504 (Trop lent)");
  EXPECT_THAT(clock.sleeps(), ElementsAre(2s, 8s));
  EXPECT_EQ(log.lines().size(), 3U);
}

TEST_F(Requests, AreNotRepeatedWhenThatCannotHelp) {
  const std::pair<int, const char*> cases[] = {
      {401, "identifiants refusés par Nimbrale (reconnectez-vous)"},
      {507, "espace Nimbrale plein"},
      {429, "DELETE a : réponse 429"},
      {302, "DELETE a : réponse 302"},
      {200, "DELETE a : réponse 200"},
  };
  for (const auto& [status, text] : cases) {
    // The Location header would lead a client that follows redirects to b. The single request
    // recorded below shows that the 302 is returned as an error instead. A 200 is no success for a
    // deletion either.
    answer({"DELETE"}, status, "", {{"Location", client.file_url("b")}});
    EXPECT_EQ(must_fail(client.delete_item("a")).text(), text);
    EXPECT_THAT(take_requests(), ElementsAre("DELETE a"));
  }
  // An address that cannot be parsed will not improve with time, so it fails without a wait or a
  // log line.
  must_fail_as<EngineError::Network>(client_of({"pas une adresse", "", "", ""}).delete_item("a"));
  EXPECT_THAT(clock.sleeps(), IsEmpty());
  EXPECT_THAT(log.lines(), IsEmpty());
}

TEST_F(Requests, ReportAnUnreachableServerWithoutThePassword) {
  server.go_offline();
  const EngineError error = must_fail(client.delete_item("a"));
  EXPECT_TRUE(error.is<EngineError::Network>());
  EXPECT_THAT(error.text(), testing::Not(testing::HasSubstr(server.access().app_password)));
  EXPECT_THAT(clock.sleeps(), ElementsAre(2s, 8s));
}

TEST_F(Requests, TakeAHangUpForAFullSpaceWhenNothingIsLeft) {
  remote.put("full", "12345");
  // The five bytes stored use up the quota of five. The broken upload is then reported as a full
  // space at once, without retries.
  remote.set_quota(5);
  server.inject({"PUT"}, Fault::cut());
  must_fail_as<EngineError::SpaceFull>(client.upload("a", source_of("x")));
  EXPECT_THAT(clock.sleeps(), IsEmpty());
  EXPECT_THAT(log.lines(), IsEmpty());
}

TEST_F(Requests, ProbeTheSpaceOnceOnlyAndGoOnWhenSomeMayBeLeft) {
  // None of these answers proves that the space is full: 5 bytes are free, a number is negative,
  // or the JSON is unreadable. The error stays a network one.
  for (const char* quota :
       {R"({"quota":10,"free":5})", R"({"quota":10,"free":-1})", R"({"quota":-3,"free":0})", "?"}) {
    answer({"GET"}, 200, fmt::format(R"({{"ocs":{{"data":{{"quota":{}}}}}}})", quota));
    server.inject({"DELETE"}, Fault::cut());
    server.clear_requests();
    must_fail_as<EngineError::Network>(client.delete_item("a"));
    // The deletion is cut at each attempt, yet the quota is asked for only once.
    EXPECT_EQ(server.requests({"GET", "cloud/user"}).size(), 1U) << quota;
  }
}

TEST_F(Requests, KeepTheStartOfARefusalAsValidText) {
  const auto body_kept = [&](std::string body, devserver::Headers headers = {}) {
    answer({"DELETE"}, 403, std::move(body), std::move(headers));
    return must_fail_as<EngineError::Http>(client.delete_item("a")).body;
  };
  std::string kept;
  // Each symbol takes four bytes, so 8,000 bytes are kept out of the 16,000 sent, and none is cut
  // in half.
  for (int i = 0; i < 2000; ++i) kept += "📁";
  EXPECT_EQ(body_kept(kept + kept), kept);
  EXPECT_EQ(body_kept("refus\xE9"), "refus\uFFFD");
  // The declared charset is applied. Byte 0x80 reads as the euro sign, as in Windows-1252, which
  // browsers also use for this label.
  EXPECT_EQ(body_kept("\x80 refus\xE9", {{"Content-Type", "text/html; charset=\"ISO-8859-1\""}}),
            "€ refusé");
  // The body breaks off after 3 of 100 bytes. The status still decides the error, and the partial
  // text is dropped.
  EXPECT_EQ(body_kept("cut", {{"Content-Length", "100"}, {"Connection", "close"}}), "");
}

/// Nobody can wait for these limits, so they are read on the way out.
class LimitRecorder final : public platform::HttpClient {
 public:
  /// Each request's method, time limit and stall limit, in seconds.
  using Limits = std::vector<std::string>;

  // Keeps a reference, so the vector must outlive the recorder. The requester owns the recorder,
  // and the test keeps the vector to read it afterwards.
  explicit LimitRecorder(Limits& limits) : limits_(limits) {}

  platform::HttpResult<dav::Response> send(const platform::HttpRequest& request) override {
    const auto seconds = [](std::chrono::milliseconds limit) {
      return std::chrono::duration_cast<std::chrono::seconds>(limit).count();
    };
    // The line is stored before the request goes out, so the order is that of sending and a failed
    // request is recorded too. A third number appears only if a stall limit is set.
    std::string line = fmt::format("{} {}", request.method, seconds(request.time_limit));
    if (request.stall_limit) line += fmt::format(" {}", seconds(*request.stall_limit));
    limits_.push_back(std::move(line));
    return http_->send(request);
  }

 private:
  Limits& limits_;
  std::unique_ptr<platform::HttpClient> http_ = must(platform::build_http_client(kAgent));
};

// A download has no limit on its length, only on its silences.
TEST_F(Requests, GetHalfAnHourWhenTheyHandleContent) {
  // Declared before the requester so that it is destroyed after the recorder that refers to it.
  LimitRecorder::Limits limits;
  const dav::Requester requester(std::make_unique<LimitRecorder>(limits), account_on(server),
                                 clock);
  dav::Lister lister(requester);
  const dav::Uploader uploader(requester, lister);

  must(uploader.upload("a", source_of("x")));
  must(uploader.upload_chunked("a", source_of("x"), {"id", 10}, {}, {}));
  must(uploader.server_checksum("a"));
  const auto folder = must(platform::Directory::open(local.path()));
  must(dav::download(requester, client.file_url("a"), {.folder = folder, .name = "a"}));
  // 1,800 seconds are half an hour. MOVE and PATCH get them although they send no content, because
  // the server then works on the whole file. The chunked upload accounts for the four lines from
  // PROPFIND to MOVE.
  EXPECT_THAT(limits, ElementsAre("PUT 1800", "PROPFIND 120", "MKCOL 120", "PUT 1800", "MOVE 1800",
                                  "PATCH 1800", "GET 120 180"));
}

}  // namespace
}  // namespace nimbrale

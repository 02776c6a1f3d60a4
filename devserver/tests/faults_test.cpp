/*
 * Checks the faults that a test can inject: statuses, replaced answers, cuts, stalls, trickles,
 * hooks and dropped headers, and the server going offline. Each test injects rules that match on
 * method and path, sends requests, then compares what the client saw with what device_ holds.
 * Exchanges expected to break go through attempt, and those expected to hang run on another thread
 * through start.
 */
#include <future>

#include "devserver/tests/server_test.h"

namespace nimbrale::devserver {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;

class Faults : public ServerTest {
 protected:
  /// The whole body of the answer, or none when the exchange breaks.
  Body attempt(const std::string& method, const std::string& path) {
    // A fresh client, since a transport silently repeats a request cut on a reused connection.
    const auto client = must(platform::build_http_client("Essai"));
    const auto response = client->send(request(method, file(path)));
    // A break before the headers and one during the body both end as none, so a partial body is
    // never returned.
    if (!response) return std::nullopt;
    const auto body = (*response)->read_all();
    return body ? Body(*body) : std::nullopt;
  }
  std::future<Body> start(const std::string& method, const std::string& path) {
    // The strings are captured by copy because the references may dangle once start returns. The
    // future's destructor waits for the thread, so a held exchange has to be released before the
    // test ends.
    return std::async(std::launch::async, [=, this] { return attempt(method, path); });
  }
};

TEST_F(Faults, StrikeInTurnAndOnlyWhatTheyMatch) {
  // Both rules let the first matching PUT pass. The first rule then answers 503 twice and is
  // spent, and the second answers 423 from there on: 201, 503, 503, 423, 423. The PUT to "other"
  // and the GET use up no skip, or the first upload of "é" would not get 201.
  server_.inject({"PUT", "é"}, Fault::status(503).skipping(1).times(2));
  const Injection lasting = server_.inject({"PUT", "é"}, Fault::status(423).skipping(1));
  EXPECT_EQ(send("PUT", file("other"), {}, "x").status, 201);
  EXPECT_EQ(send("GET", file("é")).status, 404);

  std::vector<int> statuses(5);
  for (std::size_t i = 0; i < statuses.size(); ++i) {
    statuses[i] = send("PUT", file("é"), {}, std::to_string(i)).status;
  }
  EXPECT_THAT(statuses, ElementsAre(201, 503, 503, 423, 423));
  // Only upload 0 reached the store; the four refused ones left its content alone.
  EXPECT_EQ(device_.read("é"), "0");
  EXPECT_EQ(lasting.hits(), 2);
  lasting.clear();
  EXPECT_EQ(send("PUT", file("é"), {}, "x").status, 204);
}

TEST_F(Faults, ReplaceTheAnswerOfARequestThatTookEffect) {
  // The folder is created first and the answer replaced afterwards, so the client sees a 504 for a
  // request that worked.
  server_.inject({}, Fault::answer(504, "late", {{"X-Via", "gateway"}}).after_handling());
  const Reply reply = send("MKCOL", file("d"));
  EXPECT_EQ(reply.status, 504);
  EXPECT_EQ(reply.body, "late");
  EXPECT_EQ(reply.header("X-Via"), "gateway");
  EXPECT_TRUE(device_.exists("d"));
}

TEST_F(Faults, CutAtEachMoment) {
  server_.inject({"MKCOL", "before"}, Fault::cut());
  server_.inject({"MKCOL", "after"}, Fault::cut().after_handling());
  EXPECT_EQ(attempt("MKCOL", "before"), std::nullopt);
  EXPECT_EQ(attempt("MKCOL", "after"), std::nullopt);
  EXPECT_EQ(device_.snapshot(), (Snapshot{{"after", kFolder}}));

  device_.put("a", "0123456789");
  // Nine of the ten bytes go out before the cut; once() leaves the second GET whole.
  server_.inject({"GET"}, Fault::cut().after_body_bytes(9).once());
  EXPECT_EQ(attempt("GET", "a"), std::nullopt);
  EXPECT_EQ(attempt("GET", "a"), "0123456789");
}

TEST_F(Faults, HoldAnExchangeUntilCleared) {
  device_.put("a", "0123456789");
  for (const Fault& fault : {Fault::stall(), Fault::stall().after_body_bytes(4),
                             Fault::trickle_head(1h), Fault::trickle_body(1h)}) {
    // The one-hour trickles cannot run out during the test, so those downloads finish only because
    // clear() releases them.
    const Injection holding = server_.inject({"GET", "/files/camille/a"}, fault);
    auto download = start("GET", "a");
    // Without this wait the download might not have reached the server yet, and the timeout below
    // would prove nothing.
    ASSERT_TRUE(holding.wait_for_hits());
    EXPECT_EQ(send("PROPFIND", file("")).status, 207);
    EXPECT_EQ(download.wait_for(0s), std::future_status::timeout);
    holding.clear();
    EXPECT_EQ(download.get(), "0123456789");
  }
}

TEST_F(Faults, HooksSeeTheStoreOnEitherSideOfTheRequest) {
  Guarded<std::vector<bool>> seen;
  const Fault look =
      Fault::hook([&](const Request&) { seen.access()->push_back(device_.exists("d")); });
  // Injected first but run second: the moment of the request decides, not the order of injection,
  // hence false and then true.
  server_.inject({"MKCOL"}, look.after_handling());
  server_.inject({"MKCOL"}, look);
  EXPECT_EQ(send("MKCOL", file("d")).status, 201);
  EXPECT_THAT(seen.copy(), ElementsAre(false, true));
}

// A server that ignores `Range`, behind a proxy that cuts each answer: both at once.
TEST_F(Faults, DropHeadersBesideAnotherFaultAndLogThemAsSent) {
  device_.put("a", "0123456789");
  // The first GET is skipped by the cut and shows the dropped headers alone; the second one is
  // cut.
  server_.inject({"GET"}, Fault::cut().after_body_bytes(4).skipping(1));
  server_.inject({"GET"}, Fault::drop_headers({"range", "ETag"}));

  const Reply whole = send("GET", file("a"), {{"Range", "bytes=5-"}});
  EXPECT_EQ(whole.status, 200);
  EXPECT_EQ(whole.body, "0123456789");
  // Asks the response itself, since Reply::header cannot tell an absent header from an empty one.
  EXPECT_FALSE(whole.response->header("ETag"));
  EXPECT_EQ(server_.requests({"GET"}).at(0).header("Range"), "bytes=5-");
  EXPECT_EQ(attempt("GET", "a"), std::nullopt);
}

TEST_F(Faults, GoingOfflineEndsEveryConnectionAndKeepsAddressAndStore) {
  device_.put("a", "kept");
  EXPECT_EQ(send("GET", file("a")).status, 200);
  // The deletion is held before it takes effect, which is why the file is still there after the
  // return online.
  const Injection stall = server_.inject({"DELETE"}, Fault::stall());
  auto deletion = start("DELETE", "a");
  ASSERT_TRUE(stall.wait_for_hits());

  server_.go_offline();
  EXPECT_EQ(deletion.get(), std::nullopt);
  EXPECT_EQ(attempt("GET", "a"), std::nullopt);

  must(server_.go_online());
  EXPECT_EQ(attempt("GET", "a"), "kept");
}

}  // namespace
}  // namespace nimbrale::devserver

/*
 * Checks when the client keeps, drops or replaces its connection. Tests inject faults into the
 * fixture's local server, send requests, and look at the answers or at the connection number that
 * the server recorded.
 */
#include <future>
#include <vector>

#include "platform/tests/system/http/fixture.h"

namespace nimbrale::platform {
namespace {

using HttpConnection = HttpTest;

TEST_F(HttpConnection, IsKeptWhetherOrNotAnswersAreRead) {
  for (const Fault& answer : {Fault::status(201), Fault::status(204), Fault::answer(404, "absent"),
                              Fault::answer(200, numbered_text(20'000))}) {
    // Each round sends three requests, and the first two answers are dropped unread. All twelve
    // requests must still arrive on connection 1.
    server_.inject({}, answer.times(3));
    must(client_->send(upload(HttpBody::from_text("bonjour"))));
    must(client_->send(request("DELETE")));
    must(fetch(request("GET")));
  }
  for (const devserver::Request& received : server_.requests()) EXPECT_EQ(received.connection, 1);
}

TEST_F(HttpConnection, IsGivenUpWithAnAnswerThatIsDroppedHalfWay) {
  for (const std::size_t size : {100U, 1'000'000U}) {
    // The GET stalls after 10 bytes of its body and is dropped. The DELETE must then get its own
    // answer, neither waiting for the rest nor reading it.
    server_.inject({"GET"}, Fault::stall().after_body_bytes(10).once());
    server_.inject({"GET"}, Fault::answer(200, numbered_text(size)).once());
    server_.inject({"DELETE"}, Fault::answer(200, "suivante").once());
    must(client_->send(request("GET")));
    EXPECT_EQ(must(fetch(request("DELETE"))), "suivante");
  }
}

TEST_F(HttpConnection, IsReplacedOnceTheServerHasClosedIt) {
  must(fetch(request("GET")));
  server_.go_offline();
  ASSERT_TRUE(server_.go_online());

  must(fetch(upload(HttpBody::from_text("bonjour"))));
  EXPECT_EQ(last_received().body, "bonjour");
}

TEST_F(HttpConnection, FailsWhenCutOrRefused) {
  // Not limited to one use, so the fault also cuts the large upload below.
  server_.inject({}, Fault::cut());
  EXPECT_EQ(must_fail(fetch(request("GET"))).kind, Kind::Transport);
  EXPECT_EQ(must_fail(fetch(upload(zeros(50'000'000)))).kind, Kind::Transport);

  server_.go_offline();
  const HttpError refused = must_fail(fetch(request("GET")));
  EXPECT_EQ(refused.kind, Kind::Transport);
  EXPECT_NE(refused.message, "");
}

TEST_F(HttpConnection, ServesSeveralThreadsWhileAnotherWaits) {
  const auto stall = server_.inject({.path = "/slow"}, Fault::stall());
  auto slow = std::async(std::launch::async, [&] { return fetch(request("GET", "/slow")); });
  ASSERT_TRUE(stall.wait_for_hits());

  std::vector<std::future<void>> threads;
  for (const std::string path : {"/1", "/2", "/3", "/4", "/5", "/6"}) {
    server_.inject({.path = path}, Fault::answer(200, path));
    threads.push_back(std::async(std::launch::async, [this, path] {
      for (int i = 0; i < 25; ++i) EXPECT_EQ(must(fetch(request("GET", path))), path);
    }));
  }
  // The stall is still in force here, so these threads can finish only if the slow request does
  // not hold them up.
  for (auto& thread : threads) thread.get();
  stall.clear();
  EXPECT_TRUE(slow.get());
}

}  // namespace
}  // namespace nimbrale::platform

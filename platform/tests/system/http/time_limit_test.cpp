#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <future>

#include "platform/tests/system/http/fixture.h"

namespace nimbrale::platform {
namespace {

using namespace std::chrono_literals;
using HttpTimeLimit = HttpTest;

using std::chrono::steady_clock;

// These limits are kept by the system's own waits, in real time. Each is bounded from below, which
// no load can break, and the pauses that they must outlast are a tenth of them or less.

// No pause of the trickles reaches the limit; left to run, each would end in an answer.
TEST_F(HttpTimeLimit, HoldsAgainstAServerThatStallsOrTrickles) {
  const std::pair<const char*, Fault> cases[] = {
      {"no head", Fault::stall()},
      {"half a body", Fault::stall().after_body_bytes(10)},
      {"trickled head", Fault::trickle_head(200ms)},
      {"trickled body", Fault::trickle_body(200ms)},
  };
  HttpRequest limited = request("GET");
  limited.time_limit = 2s;
  for (const auto& [name, fault] : cases) {
    SCOPED_TRACE(name);
    server_.inject({}, fault);
    const auto start = steady_clock::now();
    const HttpError error = must_fail(fetch(limited));
    EXPECT_EQ(error.kind, Kind::Timeout) << error.message;
    EXPECT_GE(steady_clock::now() - start, limited.time_limit - 50ms);

    // What the server now sends belongs to a request that is gone.
    server_.clear_faults();
    EXPECT_EQ(must(client_->send(request("GET")))->status(), 404);
  }
}

// A body that keeps coming may outlast the limit many times over; one that stops may not.
TEST_F(HttpTimeLimit, GivesABodyWithAStallLimitAllTheTimeThatItKeepsMoving) {
  HttpRequest limited = request("GET");
  limited.time_limit = 2s;
  limited.stall_limit = 4s;
  const std::string whole = must(fetch(limited));
  ASSERT_GE(whole.size(), 100U);

  // However fast the machine, the trickle takes three times the limit.
  const auto pause = 3 * limited.time_limit / static_cast<int>(whole.size()) + 1ms;
  server_.inject({}, Fault::trickle_body(pause));
  const auto start = steady_clock::now();
  EXPECT_EQ(must(fetch(limited)), whole);
  EXPECT_GT(steady_clock::now() - start, 3 * limited.time_limit);

  server_.clear_faults();
  server_.inject({}, Fault::stall().after_body_bytes(5));
  const auto stalled = steady_clock::now();
  const HttpError error = must_fail(fetch(limited));
  EXPECT_EQ(error.kind, Kind::Timeout) << error.message;
  EXPECT_GE(steady_clock::now() - stalled, *limited.stall_limit - 50ms);
}

TEST_F(HttpTimeLimit, HoldsAgainstAServerThatDoesNotReadTheUpload) {
  server_.inject({}, Fault::stall());
  HttpRequest limited = upload(zeros(1ULL << 30));
  limited.time_limit = 700ms;
  const HttpError error = must_fail(fetch(limited));
  EXPECT_EQ(error.kind, Kind::Timeout) << error.message;
}

TEST_F(HttpTimeLimit, IsNotWaitedOutByAHandshakeThatNeverEnds) {
  namespace asio = boost::asio;
  asio::io_context io;
  const asio::ip::tcp::acceptor mute(io, {asio::ip::address_v4::loopback(), 0});
  const std::string url = "https://127.0.0.1:" + std::to_string(mute.local_endpoint().port());
  const auto start = steady_clock::now();
  EXPECT_EQ(must_fail(fetch({.method = "GET", .url = url, .time_limit = 300s})).kind,
            Kind::Timeout);
  EXPECT_LT(steady_clock::now() - start, 290s);
}

// The time has to pass for real: the limits at stake, 20 s to connect and WinHTTP's default of
// 30 s to send or receive, are the system's.
TEST_F(HttpTimeLimit, IsTheOnlyOneOnceConnected) {
  const devserver::Injection stalls[] = {
      server_.inject({"MOVE"}, Fault::stall()),
      server_.inject({"PUT"}, Fault::stall()),
      server_.inject({"GET"}, Fault::stall().after_body_bytes(10)),
  };
  std::vector<std::future<HttpResult<std::string>>> answers;
  for (HttpRequest sent : {request("MOVE"), upload(zeros(50'000'000)), request("GET")}) {
    sent.time_limit = 1800s;
    answers.push_back(std::async(std::launch::async, [this, sent] { return fetch(sent); }));
  }
  // The system's limits count from each request's last move.
  for (const auto& stall : stalls) EXPECT_TRUE(stall.wait_for_hits());
  answers.front().wait_for(35s);
  server_.clear_faults();
  for (auto& answer : answers) must(answer.get());
}

}  // namespace
}  // namespace nimbrale::platform

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <future>

#include "platform/tests/system/http/fixture.h"

namespace nimbrale::platform {
namespace {

using namespace std::chrono_literals;
using HttpTimeLimit = HttpTest;

// No pause of the trickles reaches the limit; left to run, each would end in an answer.
TEST_F(HttpTimeLimit, HoldsAgainstAServerThatStallsOrTrickles) {
  const std::pair<const char*, Fault> cases[] = {
      {"no head", Fault::stall()},
      {"half a body", Fault::stall().after_body_bytes(10)},
      {"trickled head", Fault::trickle_head(100ms)},
      {"trickled body", Fault::trickle_body(100ms)},
  };
  HttpRequest limited = request("GET");
  limited.time_limit = 700ms;
  for (const auto& [name, fault] : cases) {
    SCOPED_TRACE(name);
    server_.inject({}, fault);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(must_fail(fetch(limited)).kind, Kind::Timeout);
    EXPECT_GE(std::chrono::steady_clock::now() - start, limited.time_limit - 50ms);

    // What the server now sends belongs to a request that is gone.
    server_.clear_faults();
    EXPECT_EQ(must(client_->send(request("GET")))->status(), 404);
  }
}

// A body that keeps coming may outlast the limit many times over; one that stops may not.
TEST_F(HttpTimeLimit, GivesABodyWithAStallLimitAllTheTimeThatItKeepsMoving) {
  HttpRequest limited = request("GET");
  limited.time_limit = 300ms;
  limited.stall_limit = 700ms;
  const std::string whole = must(fetch(limited));
  ASSERT_GE(whole.size(), 100U);

  server_.inject({}, Fault::trickle_body(10ms));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(must(fetch(limited)), whole);
  EXPECT_GT(std::chrono::steady_clock::now() - start, 3 * limited.time_limit);

  server_.clear_faults();
  server_.inject({}, Fault::stall().after_body_bytes(5));
  const auto stalled = std::chrono::steady_clock::now();
  EXPECT_EQ(must_fail(fetch(limited)).kind, Kind::Timeout);
  EXPECT_GE(std::chrono::steady_clock::now() - stalled, *limited.stall_limit - 50ms);
  EXPECT_LT(std::chrono::steady_clock::now() - stalled, 10s);
}

TEST_F(HttpTimeLimit, HoldsAgainstAServerThatDoesNotReadTheUpload) {
  server_.inject({}, Fault::stall());
  HttpRequest limited = upload(zeros(1ULL << 30));
  limited.time_limit = 700ms;
  EXPECT_EQ(must_fail(fetch(limited)).kind, Kind::Timeout);
}

TEST_F(HttpTimeLimit, IsNotWaitedOutByAHandshakeThatNeverEnds) {
  namespace asio = boost::asio;
  asio::io_context io;
  const asio::ip::tcp::acceptor mute(io, {asio::ip::address_v4::loopback(), 0});
  const std::string url = "https://127.0.0.1:" + std::to_string(mute.local_endpoint().port());
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(must_fail(fetch({.method = "GET", .url = url, .time_limit = 300s})).kind,
            Kind::Timeout);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 290s);
}

// The time has to pass for real: the limits at stake, 20 s to connect and WinHTTP's default of
// 30 s to send or receive, are the system's.
TEST_F(HttpTimeLimit, IsTheOnlyOneOnceConnected) {
  server_.inject({"MOVE"}, Fault::stall());
  server_.inject({"PUT"}, Fault::stall());
  const auto last = server_.inject({"GET"}, Fault::stall().after_body_bytes(10));
  std::vector<std::future<HttpResult<std::string>>> answers;
  for (HttpRequest sent : {request("MOVE"), upload(zeros(50'000'000)), request("GET")}) {
    sent.time_limit = 1800s;
    answers.push_back(std::async(std::launch::async, [this, sent] { return fetch(sent); }));
  }
  EXPECT_TRUE(last.wait_for_hits());
  answers.front().wait_for(35s);
  server_.clear_faults();
  for (auto& answer : answers) must(answer.get());
}

}  // namespace
}  // namespace nimbrale::platform

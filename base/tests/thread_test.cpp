/*
 * Runs real threads through the handle to check that a fault is contained, that waits respect
 * their limit and that a stop request gets through. Waits that should succeed have generous
 * limits, so a thread that hangs fails the test instead of blocking it.
 */
#include "base/src/thread.h"

#include <gmock/gmock.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <stop_token>

#include "base/src/clock.h"
#include "tests/support/log_capture.h"

namespace nimbrale {
namespace {

using namespace std::chrono_literals;

TEST(Thread, LogsAFaultAndLetsTheProcessLive) {
  const LogCapture log;
  // The fault is logged before the thread ends, so the line is there once the join returns.
  Thread::start("essai", [] { throw std::runtime_error("panne"); })->join();
  EXPECT_THAT(log.lines(), testing::Contains(testing::HasSubstr("« essai » interrompu : panne")));
}

TEST(Thread, CanBeWaitedForWithALimitAndWokenByAStop) {
  std::stop_source stop;
  auto thread = Thread::start("essai", [&] { system_clock().sleep_for(24h, stop.get_token()); });
  EXPECT_FALSE(thread->join_within(10ms));
  EXPECT_FALSE(thread->ended());
  stop.request_stop();
  EXPECT_TRUE(thread->join_within(1min));
}

// Guards a choice of cmake/compiler.cmake. The callback lingers for various times, so that its end
// falls at every stage of its destructor's wait.
TEST(Thread, IsNotLeftWaitingForAStopCallbackThatHasEnded) {
  for (int round = 0; round < 100; ++round) {
    std::stop_source stop;
    // Shared with the body, because a failed assertion leaves the round while the detached thread
    // may still use the flag.
    const auto listening = std::make_shared<std::atomic<bool>>(false);
    const auto listen = [listening, round, token = stop.get_token()] {
      const std::stop_callback linger(token, [round] {
        // Ranges from 0 in the first round to 19.8 µs in the last.
        const auto end = std::chrono::steady_clock::now() + round * 200ns;
        while (std::chrono::steady_clock::now() < end) continue;
      });
      *listening = true;
      while (!token.stop_requested()) continue;
    };
    auto thread = Thread::start("listener", listen).value();
    while (!*listening) std::this_thread::yield();
    // The callback is registered by now, so it runs here, on the requesting thread, while the
    // listener's destructor may have to wait for it.
    stop.request_stop();
    ASSERT_TRUE(thread.join_within(60s)) << round;
  }
}

}  // namespace
}  // namespace nimbrale

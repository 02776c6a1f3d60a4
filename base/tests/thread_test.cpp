#include "base/src/thread.h"

#include <gmock/gmock.h>

#include <stdexcept>

#include "base/src/clock.h"
#include "tests/support/log_capture.h"

namespace nimbrale {
namespace {

using namespace std::chrono_literals;

TEST(Thread, LogsAFaultAndLetsTheProcessLive) {
  const LogCapture log;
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

}  // namespace
}  // namespace nimbrale

#pragma once

#include <condition_variable>
#include <set>
#include <thread>
#include <vector>

#include "base/src/clock.h"
#include "base/src/guarded.h"

namespace nimbrale {

/// A clock that only the test moves. A sleep on the thread that made it passes at once and moves
/// the clock; any other thread sleeps until the clock has been moved far enough.
class TestClock final : public Clock {
 public:
  /// 14 November 2023, 22:13:20 UTC.
  static constexpr std::int64_t kStart = 1'700'000'000;

  [[nodiscard]] std::int64_t now_unix_secs() const override;
  [[nodiscard]] Instant monotonic() const override;
  void sleep_for(Duration duration, std::stop_token stop) override;

  void advance(Duration duration);

  /// Moves the date alone, as a user who corrects it does: the monotonic time and the sleeps are
  /// untouched.
  void move_date(std::chrono::seconds shift);

  /// The sleeps of the test's own thread so far.
  [[nodiscard]] std::vector<Duration> sleeps() const;

  /// How many other threads wait for a time that has not come yet.
  [[nodiscard]] std::size_t sleepers() const;

 private:
  struct State {
    Duration elapsed{};
    std::chrono::seconds date_shift{};
    std::vector<Duration> own_sleeps;
    std::multiset<Duration> alarms;
  };

  std::thread::id owner_ = std::this_thread::get_id();
  Guarded<State> state_;
  std::condition_variable_any moved_;
};

}  // namespace nimbrale

/*
 * Simulates time for tests: elapsed time starts at zero and grows only through `advance`, which
 * wakes the sleeping threads to recheck their alarms.
 */
#include "tests/support/test_clock.h"

#include <iterator>

namespace nimbrale {

std::int64_t TestClock::now_unix_secs() const {
  const auto state = state_.access();
  // Elapsed time is rounded down: after 1.9 seconds the date is kStart + 1, plus any shift.
  return kStart +
         (std::chrono::floor<std::chrono::seconds>(state->elapsed) + state->date_shift).count();
}

Clock::Instant TestClock::monotonic() const { return Instant(state_.access()->elapsed); }

void TestClock::sleep_for(Duration duration, std::stop_token stop) {
  if (std::this_thread::get_id() == owner_) {
    state_.access()->own_sleeps.push_back(duration);
    advance(duration);
    return;
  }
  auto state = state_.access();
  const auto alarm = state->alarms.insert(state->elapsed + duration);
  moved_.wait(state.hold(), std::move(stop), [&] { return state->elapsed >= *alarm; });
  // Erasing by iterator removes this sleeper's entry alone, even if others share its time.
  state->alarms.erase(alarm);
}

void TestClock::advance(Duration duration) {
  state_.access()->elapsed += duration;
  moved_.notify_all();
}

void TestClock::move_date(std::chrono::seconds shift) { state_.access()->date_shift += shift; }

std::vector<Clock::Duration> TestClock::sleeps() const { return state_.access()->own_sleeps; }

std::size_t TestClock::sleepers() const {
  const auto state = state_.access();
  // Alarms equal to the elapsed time count as due: at 5 with alarms 5, 5 and 8, the result is 1.
  const auto first_to_come = state->alarms.upper_bound(state->elapsed);
  return static_cast<std::size_t>(std::distance(first_to_come, state->alarms.end()));
}

}  // namespace nimbrale

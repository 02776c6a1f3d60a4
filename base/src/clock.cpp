/*
 * Supplies the real time: the system clock for dates, the steady clock for measuring intervals,
 * and a sleep that a stop request cuts short. The one shared object has no fields, so threads need
 * no lock to use it.
 */
#include "base/src/clock.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>

#include "base/src/immortal.h"

namespace nimbrale {
namespace {

class SystemClock final : public Clock {
 public:
  [[nodiscard]] std::int64_t now_unix_secs() const override {
    const auto since_1970 = std::chrono::system_clock::now().time_since_epoch();
    return std::max<std::int64_t>(std::chrono::floor<std::chrono::seconds>(since_1970).count(), 0);
  }

  [[nodiscard]] Instant monotonic() const override { return std::chrono::steady_clock::now(); }

  void sleep_for(Duration duration, std::stop_token stop) override {
    std::mutex mutex;
    std::unique_lock hold(mutex);
    // The condition never holds, so a spurious wake-up goes back to waiting: only the end of the
    // duration or a stop request ends the sleep.
    std::condition_variable_any().wait_for(hold, std::move(stop), duration, [] { return false; });
  }
};

}  // namespace

Clock& system_clock() {
  static Immortal<SystemClock> clock;
  return clock.value;
}

}  // namespace nimbrale

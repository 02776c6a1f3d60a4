#pragma once

#include <chrono>
#include <cstdint>
#include <stop_token>

namespace nimbrale {

/// Where time comes from. Safe to use from any thread.
class Clock {
 public:
  using Instant = std::chrono::steady_clock::time_point;
  using Duration = std::chrono::steady_clock::duration;

  virtual ~Clock() = default;

  /// Whole seconds since 1970 UTC; 0 when the clock reads an earlier time.
  [[nodiscard]] virtual std::int64_t now_unix_secs() const = 0;

  /// Never goes back, whatever is done to the date.
  [[nodiscard]] virtual Instant monotonic() const = 0;

  /// Returns early when a stop is requested. Pass `{}` for a plain sleep.
  virtual void sleep_for(Duration duration, std::stop_token stop) = 0;
};

/// A time that was recorded while the date was ahead, and has been set back since, reads as never
/// (0): what waits for a while to pass since then is due at once, not when that date comes round
/// again.
[[nodiscard]] constexpr std::int64_t past_or_never(std::int64_t recorded, std::int64_t now) {
  return recorded > now ? 0 : recorded;
}

/// The real clock. It is never destroyed, so detached threads may use it while the process exits.
Clock& system_clock();

}  // namespace nimbrale

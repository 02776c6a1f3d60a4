#pragma once

#include <stop_token>
#include <utility>

#include "base/src/clock.h"

namespace nimbrale {

/// Another clock, whose sleeps all end once `interruption` is requested: also those, such as the
/// pause before a retry, that know nothing of it.
class InterruptibleClock final : public Clock {
 public:
  InterruptibleClock(Clock& clock, std::stop_token interruption)
      : clock_(clock), interruption_(std::move(interruption)) {}

  [[nodiscard]] std::int64_t now_unix_secs() const override { return clock_.now_unix_secs(); }
  [[nodiscard]] Instant monotonic() const override { return clock_.monotonic(); }

  void sleep_for(Duration duration, std::stop_token stop) override {
    std::stop_source either;
    const auto wake = [&either] { either.request_stop(); };
    const std::stop_callback on_stop(stop, wake);
    const std::stop_callback on_interruption(interruption_, wake);
    clock_.sleep_for(duration, either.get_token());
  }

 private:
  Clock& clock_;
  std::stop_token interruption_;
};

}  // namespace nimbrale

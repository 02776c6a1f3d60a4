#pragma once

#include <cstdint>

namespace nimbrale {

/// A moment of the Gregorian calendar in UTC. Months and days count from 1.
struct UtcTime {
  int year = 1970;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;

  friend bool operator==(const UtcTime&, const UtcTime&) = default;
};

UtcTime utc_from_unix(std::int64_t seconds);
std::int64_t unix_from_utc(const UtcTime& time);

}  // namespace nimbrale

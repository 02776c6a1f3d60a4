/*
 * Converts between Unix seconds and UTC calendar fields, leaving leap years and month lengths to
 * the calendar types of `<chrono>`.
 */
#include "base/src/calendar.h"

#include <chrono>

namespace nimbrale {

namespace chrono = std::chrono;

UtcTime utc_from_unix(std::int64_t seconds) {
  const chrono::sys_seconds moment{chrono::seconds(seconds)};
  // Rounds towards the past, also before 1970: -1 falls on 1969-12-31 at 23:59:59, where rounding
  // towards zero would leave a negative time of day.
  const auto midnight = chrono::floor<chrono::days>(moment);
  const chrono::year_month_day date(midnight);
  const chrono::hh_mm_ss time(moment - midnight);
  return {.year = static_cast<int>(date.year()),
          .month = static_cast<int>(static_cast<unsigned>(date.month())),
          .day = static_cast<int>(static_cast<unsigned>(date.day())),
          .hour = static_cast<int>(time.hours().count()),
          .minute = static_cast<int>(time.minutes().count()),
          .second = static_cast<int>(time.seconds().count())};
}

std::int64_t unix_from_utc(const UtcTime& time) {
  // The time of day is simply added to midnight, so hour 24 gives the start of the next day.
  const chrono::sys_days midnight = chrono::year(time.year) / time.month / time.day;
  const auto moment = midnight + chrono::hours(time.hour) + chrono::minutes(time.minute) +
                      chrono::seconds(time.second);
  return moment.time_since_epoch().count();
}

}  // namespace nimbrale

#include "engine/src/dav/http_date.h"

#include <algorithm>
#include <array>

#include "base/src/calendar.h"
#include "base/src/text.h"

namespace nimbrale::dav {
namespace {

constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// These three give a value that no date has for a field that cannot be read.

int number(std::string_view field) {
  return field.size() <= 4 ? parse_integer<int>(field).value_or(-1) : -1;
}

int month(std::string_view field) {
  return static_cast<int>(std::ranges::find(kMonths, field) - kMonths.begin()) + 1;
}

int year(std::string_view field) {
  const int value = number(field);
  if (field.size() != 2 || value < 0) return value;
  return value + (value < 70 ? 2000 : 1900);
}

std::optional<UtcTime> read_fields(std::string_view text) {
  const std::vector<std::string_view> f = split(text, " ,-:");
  // "Sun, 06 Nov 1994 08:49:37 GMT" and "Sunday, 06-Nov-94 08:49:37 GMT"
  if (f.size() == 8 && f[7] == "GMT") {
    return UtcTime{year(f[3]), month(f[2]), number(f[1]), number(f[4]), number(f[5]), number(f[6])};
  }
  // "Sun Nov  6 08:49:37 1994"
  if (f.size() == 7) {
    return UtcTime{year(f[6]), month(f[1]), number(f[2]), number(f[3]), number(f[4]), number(f[5])};
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::int64_t> parse_http_date(std::string_view text) {
  const std::optional<UtcTime> time = read_fields(text);
  if (!time || time->year < 1970 || time->month > 12) return std::nullopt;
  const std::int64_t seconds = unix_from_utc(*time);
  // A 31 February or a 25th hour comes back as another date.
  if (utc_from_unix(seconds) != *time) return std::nullopt;
  return seconds;
}

}  // namespace nimbrale::dav

#include "engine/src/restore/free_names.h"

#include <fmt/core.h>

#include "base/src/calendar.h"
#include "base/src/unicode.h"

namespace nimbrale {
namespace {

// In bytes, which is also safe where the limit counts UTF-16 units.
constexpr std::size_t kLongestName = 255;

// A long stem gives way to the label: whatever was backed up must be able to come back.
std::string labelled(std::string_view name, std::string_view label) {
  const std::string tag = fmt::format(" ({})", label);
  const std::size_t room = kLongestName - tag.size();
  const std::size_t dot = name.rfind('.');
  const bool has_extension = dot != std::string_view::npos && dot > 0 && name.size() - dot < room;
  const std::string_view extension = has_extension ? name.substr(dot) : "";
  const std::string_view stem = name.substr(0, name.size() - extension.size());
  return fmt::format("{}{}{}", whole_chars_within(stem, room - extension.size()), tag, extension);
}

}  // namespace

std::string restore_date_text(std::int64_t unix_secs) {
  const UtcTime time = utc_from_unix(unix_secs);
  return fmt::format("{:02}-{:02}-{} {:02}h{:02}", time.day, time.month, time.year, time.hour,
                     time.minute);
}

std::string FreeNames::unique_restore_name() {
  while (true) {
    const std::string label = ++counter_ == 1 ? label_ : fmt::format("{} {}", label_, counter_);
    std::string candidate = labelled(target_, label);
    if (!folder_.child_info(candidate)) return candidate;
  }
}

}  // namespace nimbrale

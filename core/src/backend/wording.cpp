/*
 * Gives counts and sentences their French form: grouped digits, agreement in number, and no-break
 * spaces beside certain marks.
 */
#include "core/src/backend/wording.h"

#include <fmt/core.h>

namespace nimbrale {
namespace {

constexpr std::string_view kNoBreakSpace = "\u00a0";
constexpr std::string_view kNarrowNoBreakSpace = "\u202f";

bool binds_to_the_left(std::string_view rest) {
  for (std::string_view mark : {":", ";", "?", "!", "»"}) {
    if (rest.starts_with(mark)) return true;
  }
  return false;
}

}  // namespace

std::string number_text(std::int64_t count) {
  std::string digits = fmt::format("{}", count < 0 ? -count : count);
  std::string text = count < 0 ? "-" : "";
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // Counts the digits still to come, so 1234567 is split before the 2 and the 5.
    if (i > 0 && (digits.size() - i) % 3 == 0) text += kNarrowNoBreakSpace;
    text += digits[i];
  }
  return text;
}

std::string agreed(std::int64_t count, std::string_view singular, std::string_view plural) {
  // French keeps the singular for zero as well as for one.
  if (count < 2) return std::string(singular);
  return plural.empty() ? std::string(singular) + "s" : std::string(plural);
}

std::string count_text(std::int64_t count, std::string_view singular, std::string_view plural) {
  return number_text(count) + std::string(kNoBreakSpace) + agreed(count, singular, plural);
}

std::string typeset(std::string_view text) {
  std::string result;
  result.reserve(text.size() + 8);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool space = text[i] == ' ';
    // Only existing spaces are replaced, none are added. Going byte by byte is sound in UTF-8,
    // where no longer character contains the byte of a space.
    if (space && (binds_to_the_left(text.substr(i + 1)) || text.substr(0, i).ends_with("«"))) {
      result += kNoBreakSpace;
    } else {
      result += text[i];
    }
  }
  return result;
}

}  // namespace nimbrale

/*
 * Builds the names of unfinished downloads and recognises them again by their form alone, so that
 * the maker and the two checks must agree on one layout.
 */
#include "engine/src/temporary_name.h"

#include <fmt/core.h>

#include <algorithm>

#include "platform/src/system/random.h"

namespace nimbrale {
namespace {

constexpr std::string_view kSuffix = ".nbrltmp";
constexpr std::size_t kFreshBytes = 8;
constexpr std::size_t kFreshDigits = 2 * kFreshBytes;

}  // namespace

std::string fresh_temporary_name(std::string_view target_name) {
  return fmt::format(".{}.{}{}", target_name, platform::random_hex(kFreshBytes), kSuffix);
}

bool is_temporary_name(std::string_view name) {
  // The dot, a name of one byte or more, the dot before the digits, the digits, the suffix.
  constexpr std::size_t kShortest = 1 + 1 + 1 + kFreshDigits + kSuffix.size();
  // The length test comes first: with at least 1 + 1 + 1 + 16 + 8 = 27 bytes, none of the
  // subtractions below can wrap.
  if (name.size() < kShortest || !name.starts_with('.') || !name.ends_with(kSuffix)) return false;
  const std::string_view digits =
      name.substr(name.size() - kSuffix.size() - kFreshDigits, kFreshDigits);
  const auto is_digit = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); };
  return name[name.size() - kSuffix.size() - kFreshDigits - 1] == '.' &&
         std::ranges::all_of(digits, is_digit);
}

bool is_temporary_name_for(std::string_view name, std::string_view target_name) {
  if (!is_temporary_name(name)) return false;
  // ".plan.pdf.", 16 digits and the suffix make 34 bytes, of which 34 - 1 - 1 - 16 - 8 = 8 are
  // left: "plan.pdf".
  const std::string_view made_for =
      name.substr(1, name.size() - 1 - 1 - kFreshDigits - kSuffix.size());
  return made_for == target_name || made_for == kStandInName;
}

}  // namespace nimbrale

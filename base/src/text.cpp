/*
 * Byte-wise helpers for comparing, checking, trimming, splitting and printing text. Trimming and
 * splitting return views into the caller's text, which must therefore outlive them.
 */
#include "base/src/text.h"

#include <algorithm>

namespace nimbrale {
namespace {

// `ascii_lower` is overloaded, so its name alone could not be passed to an algorithm.
constexpr auto kLowerByte = [](char byte) { return ascii_lower(byte); };

}  // namespace

std::string ascii_lower(std::string_view text) {
  std::string lower(text);
  std::ranges::transform(lower, lower.begin(), kLowerByte);
  return lower;
}

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
  // Texts of different lengths are unequal; nothing is copied.
  return std::ranges::equal(a, b, {}, kLowerByte, kLowerByte);
}

bool is_alphanumeric_or(std::string_view text, std::string_view signs) {
  // An empty text passes, so a caller that needs at least one character must check for that.
  return std::all_of(text.begin(), text.end(), [&](char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
           signs.find(c) != std::string_view::npos;
  });
}

std::string_view trim_start(std::string_view text, std::string_view set) {
  // When all of the text is in `set`, the search gives `npos`, on which `substr` would throw; the
  // minimum makes it an empty view.
  return text.substr(std::min(text.find_first_not_of(set), text.size()));
}

std::string_view trim_end(std::string_view text, std::string_view set) {
  const std::size_t last = text.find_last_not_of(set);
  return text.substr(0, last == std::string_view::npos ? 0 : last + 1);
}

std::string_view trim(std::string_view text, std::string_view set) {
  return trim_end(trim_start(text, set), set);
}

std::vector<std::string_view> split(std::string_view text, std::string_view separators) {
  std::vector<std::string_view> pieces;
  // Trimming first means that runs of separators give no empty pieces: " a  b " split at spaces
  // gives "a" and "b". What remains starts with a byte to keep, so each round takes at least one
  // and the loop ends.
  while (!(text = trim_start(text, separators)).empty()) {
    pieces.push_back(text.substr(0, text.find_first_of(separators)));
    text.remove_prefix(pieces.back().size());
  }
  return pieces;
}

// Two digits for each byte, with the leading zero kept: 0x0A gives "0a".
std::string hex_lower(std::span<const std::uint8_t> bytes) {
  constexpr std::string_view kDigits = "0123456789abcdef";
  std::string text;
  text.reserve(2 * bytes.size());
  for (const std::uint8_t byte : bytes) {
    text += kDigits[byte / 16];
    text += kDigits[byte % 16];
  }
  return text;
}

}  // namespace nimbrale

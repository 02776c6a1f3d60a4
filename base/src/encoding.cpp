/*
 * Turns bytes into text that fits URLs, base64 and XML, and reads percent escapes back. The
 * functions work on single bytes and do not check that the input is UTF-8, so a character of
 * several bytes becomes several escapes.
 */
#include "base/src/encoding.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>

namespace nimbrale {
namespace {

// Unlike `std::isalnum`, this does not depend on the locale and takes negative `char` values.
bool is_ascii_alphanumeric(char byte) {
  return (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') ||
         (byte >= 'a' && byte <= 'z');
}

// Gives the byte of an escape at the very start: "%41" gives "A", while "%4" and "%zz" give
// nothing.
std::optional<char> leading_escape(std::string_view text) {
  if (text.size() < 3 || text.front() != '%') return std::nullopt;
  std::uint8_t value = 0;
  const char* end = text.data() + 3;
  // Both digits must be consumed: in "%4g" the parsing stops after the 4, short of `end`.
  if (std::from_chars(text.data() + 1, end, value, 16).ptr != end) return std::nullopt;
  return static_cast<char>(value);
}

}  // namespace

std::string percent_encode(std::string_view bytes, std::string_view kept) {
  constexpr std::string_view kDigits = "0123456789ABCDEF";
  std::string text;
  text.reserve(bytes.size());
  for (const char byte : bytes) {
    if (is_ascii_alphanumeric(byte) || kept.find(byte) != std::string_view::npos) {
      text += byte;
    } else {
      // Unsigned, because a negative `char` would give a negative index. The bytes C3 A9 become
      // "%C3%A9".
      const auto value = static_cast<std::uint8_t>(byte);
      text += {'%', kDigits[value / 16], kDigits[value % 16]};
    }
  }
  return text;
}

std::string percent_decode(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  // A single pass, so decoded bytes are not decoded again: "%2541" gives "%41".
  while (!text.empty()) {
    const auto escaped = leading_escape(text);
    bytes += escaped.value_or(text.front());
    text.remove_prefix(escaped ? 3 : 1);
  }
  return bytes;
}

std::string base64_encode(std::string_view bytes) {
  constexpr std::string_view kAlphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  while (!bytes.empty()) {
    const std::size_t taken = std::min<std::size_t>(bytes.size(), 3);
    std::uint32_t group = 0;
    // Missing bytes count as zeros, so the group has 24 bits even at the end of the input.
    for (std::size_t i = 0; i < 3; ++i) {
      group = group << 8U | (i < taken ? static_cast<std::uint8_t>(bytes[i]) : 0U);
    }
    // So many bytes give one character more, and "=" fills up to four: "M" makes the group
    // 0x4D0000, hence "TQ==".
    for (std::size_t i = 0; i < 4; ++i) {
      text += i <= taken ? kAlphabet[group >> (18 - 6 * i) & 0x3FU] : '=';
    }
    bytes.remove_prefix(taken);
  }
  return text;
}

// An apostrophe passes unchanged, so the result does not suit a single-quoted attribute.
std::string xml_escape(std::string_view text) {
  std::string escaped;
  for (const char byte : text) {
    switch (byte) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      default:
        escaped += byte;
    }
  }
  return escaped;
}

}  // namespace nimbrale

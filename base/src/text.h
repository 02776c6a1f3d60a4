#pragma once

#include <charconv>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Byte-wise text helpers. Those that must know about characters are in unicode.h.
namespace nimbrale {

constexpr char ascii_lower(char byte) {
  return byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte - 'A' + 'a') : byte;
}

std::string ascii_lower(std::string_view text);
bool equals_ignoring_ascii_case(std::string_view a, std::string_view b);

/// Whether every byte is an ASCII letter, a digit or one of `signs`.
bool is_alphanumeric_or(std::string_view text, std::string_view signs);

/// Without any of the bytes of `set` at the start, at the end, at both ends.
std::string_view trim_start(std::string_view text, std::string_view set);
std::string_view trim_end(std::string_view text, std::string_view set);
std::string_view trim(std::string_view text, std::string_view set);

/// The pieces between any of the `separators`; empty pieces are dropped.
std::vector<std::string_view> split(std::string_view text, std::string_view separators);

std::string hex_lower(std::span<const std::uint8_t> bytes);

/// The whole text as a decimal integer with an optional sign; none when it does not fit.
template <class Integer>
std::optional<Integer> parse_integer(std::string_view text) {
  if (text.starts_with('+') && !text.starts_with("+-")) text.remove_prefix(1);
  Integer value{};
  const char* end = text.data() + text.size();
  const auto parsed = std::from_chars(text.data(), end, value);
  if (parsed.ec != std::errc() || parsed.ptr != end) return std::nullopt;
  return value;
}

}  // namespace nimbrale

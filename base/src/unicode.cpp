#include "base/src/unicode.h"

#include <utf8proc.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <optional>

#include "base/src/text.h"

namespace nimbrale {
namespace {

constexpr char32_t kReplacement = U'\uFFFD';
constexpr char32_t kCapitalIWithDot = U'\u0130';

bool is_ascii(char byte) { return static_cast<unsigned char>(byte) < 0x80; }

// Normalisation changes nothing below U+0300, where the combining marks begin. That covers nearly
// every French name, and a scan asks for each of them.
bool is_plain_latin(std::string_view text) {
  constexpr unsigned char kLeadOfU0300 = 0xCC;
  const auto is_below = [](char byte) { return static_cast<unsigned char>(byte) < kLeadOfU0300; };
  return std::ranges::all_of(text, is_below) && is_valid_utf8(text);
}

bool is_continuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0U) == 0x80; }

const utf8proc_uint8_t* bytes_of(std::string_view text) {
  return reinterpret_cast<const utf8proc_uint8_t*>(text.data());
}

// A broken sequence goes as a whole, so that it shows as one replacement character.
void skip_invalid_sequence(std::string_view& text) {
  const auto lead = static_cast<unsigned char>(text.front());
  const std::size_t announced = lead >= 0xF5 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 1;
  std::size_t length = 1;
  while (length < std::min(announced, text.size()) && is_continuation(text[length])) ++length;
  text.remove_prefix(length);
}

std::optional<char32_t> take_valid_char(std::string_view& text) {
  utf8proc_int32_t character = 0;
  const auto length = utf8proc_iterate(bytes_of(text), std::ssize(text), &character);
  if (length <= 0) {
    skip_invalid_sequence(text);
    return std::nullopt;
  }
  text.remove_prefix(static_cast<std::size_t>(length));
  return static_cast<char32_t>(character);
}

}  // namespace

char32_t take_char(std::string_view& text) { return take_valid_char(text).value_or(kReplacement); }

void append_char(std::string& text, char32_t character) {
  std::array<utf8proc_uint8_t, 4> bytes{};
  const auto length = utf8proc_encode_char(static_cast<utf8proc_int32_t>(character), bytes.data());
  text.append(bytes.begin(), bytes.begin() + length);
}

// Asked of every name that a scan meets and of every text read from the index, so it reads the
// bytes itself instead of decoding each character: eight at a time while they are ASCII, then one
// sequence by the table of well-formed ones (no overlong form, no surrogate, nothing above
// U+10FFFF).
bool is_valid_utf8(std::string_view bytes) {
  constexpr std::uint64_t kHighBits = 0x8080'8080'8080'8080;
  const auto byte_at = [&](std::size_t at) { return static_cast<unsigned char>(bytes[at]); };
  std::size_t at = 0;
  while (at < bytes.size()) {
    if (std::uint64_t word = 0; bytes.size() - at >= sizeof word) {
      std::memcpy(&word, bytes.data() + at, sizeof word);
      if ((word & kHighBits) == 0) {
        at += sizeof word;
        continue;
      }
    }
    const unsigned lead = byte_at(at);
    if (lead < 0x80) {
      ++at;
      continue;
    }
    // The range of the byte after the lead; the others are any continuation byte.
    unsigned low = 0x80;
    unsigned high = 0xBF;
    std::size_t length = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    if (bytes.size() - at < length) return false;
    if (byte_at(at + 1) < low || byte_at(at + 1) > high) return false;
    for (std::size_t next = 2; next < length; ++next) {
      if (!is_continuation(bytes[at + next])) return false;
    }
    at += length;
  }
  return true;
}

std::string lossy_utf8(std::string_view bytes) {
  if (is_valid_utf8(bytes)) return std::string(bytes);
  std::string text;
  while (!bytes.empty()) append_char(text, take_char(bytes));
  return text;
}

std::string normalize_nfc(std::string_view text) {
  if (is_plain_latin(text)) return std::string(text);
  const std::string valid = lossy_utf8(text);
  utf8proc_uint8_t* composed = nullptr;
  const auto length =
      utf8proc_map(bytes_of(valid), std::ssize(valid), &composed,
                   static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE));
  const std::unique_ptr<utf8proc_uint8_t, decltype(&std::free)> owner(composed, &std::free);
  if (length < 0) throw std::bad_alloc();
  return {composed, composed + length};
}

std::string to_lower(std::string_view text) {
  std::string lower;
  lower.reserve(text.size());
  while (!text.empty()) {
    if (is_ascii(text.front())) {
      lower += ascii_lower(text.front());
      text.remove_prefix(1);
      continue;
    }
    const char32_t character = take_char(text);
    const auto simple = utf8proc_tolower(static_cast<utf8proc_int32_t>(character));
    append_char(lower, static_cast<char32_t>(simple));
    // The one letter whose lower case is two characters; it must not pass for a plain "i".
    if (character == kCapitalIWithDot) append_char(lower, U'\u0307');
  }
  return lower;
}

std::string_view truncate_chars(std::string_view text, std::size_t count) {
  std::string_view rest = text;
  for (; count > 0 && !rest.empty(); --count) take_char(rest);
  return text.substr(0, text.size() - rest.size());
}

std::string_view whole_chars_within(std::string_view text, std::size_t bytes) {
  if (text.size() <= bytes) return text;
  std::size_t end = bytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0U) == 0x80U) --end;
  return text.substr(0, end);
}

std::string_view trim_white_space(std::string_view text) {
  std::size_t begin = text.size();
  std::size_t end = text.size();
  for (std::string_view rest = text; !rest.empty();) {
    const std::size_t position = text.size() - rest.size();
    if (is_white_space(take_char(rest))) continue;
    begin = std::min(begin, position);
    end = text.size() - rest.size();
  }
  return text.substr(begin, end - begin);
}

bool is_white_space(char32_t character) {
  if ((character >= U'\t' && character <= U'\r') || character == 0x85) return true;
  const auto category = utf8proc_category(static_cast<utf8proc_int32_t>(character));
  return category == UTF8PROC_CATEGORY_ZS || category == UTF8PROC_CATEGORY_ZL ||
         category == UTF8PROC_CATEGORY_ZP;
}

bool is_control(char32_t character) {
  return character < 0x20 || (character >= 0x7F && character <= 0x9F);
}

}  // namespace nimbrale

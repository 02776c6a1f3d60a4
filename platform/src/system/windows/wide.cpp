/*
 * Converts between UTF-8 and UTF-16 one character at a time. A surrogate pair becomes one
 * character from 0x10000 up, while a lone surrogate is kept as the three bytes that UTF-8's
 * pattern would give its value.
 */
#include "platform/src/system/windows/wide.h"

#include <optional>

#include "base/src/unicode.h"

namespace nimbrale::platform {
namespace {

constexpr char32_t kFirstHigh = 0xD800;
constexpr char32_t kFirstLow = 0xDC00;
constexpr char32_t kFirstPaired = 0x10000;

bool is_high(char32_t unit) { return (unit & 0xFC00) == kFirstHigh; }
bool is_low(char32_t unit) { return (unit & 0xFC00) == kFirstLow; }

std::optional<wchar_t> take_surrogate(std::string_view& text) {
  // After 0xED, a second byte from 0xA0 to 0xBF means a surrogate. Lower ones belong to ordinary
  // characters up to U+D7FF and are left to `take_char`.
  if (text.size() < 3 || text[0] != '\xED' || (text[1] & 0xE0) != 0xA0 ||
      (text[2] & 0xC0) != 0x80) {
    return std::nullopt;
  }
  // The bytes ED A0 BD give 0xD000 | 0x800 | 0x3D, which is 0xD83D.
  const auto unit = static_cast<wchar_t>(0xD000 | (text[1] & 0x3F) << 6 | (text[2] & 0x3F));
  text.remove_prefix(3);
  return unit;
}

void append_surrogate(std::string& text, char32_t unit) {
  text += '\xED';
  text += static_cast<char>(0x80 | (unit >> 6 & 0x3F));
  text += static_cast<char>(0x80 | (unit & 0x3F));
}

void append_units(std::wstring& wide, char32_t character) {
  if (character < kFirstPaired) {
    wide += static_cast<wchar_t>(character);
  } else {
    wide += static_cast<wchar_t>(kFirstHigh + ((character - kFirstPaired) >> 10));
    wide += static_cast<wchar_t>(kFirstLow + (character & 0x3FF));
  }
}

}  // namespace

std::wstring to_wide(std::string_view text) {
  std::wstring wide;
  wide.reserve(text.size());
  while (!text.empty()) {
    const auto surrogate = take_surrogate(text);
    append_units(wide, surrogate ? *surrogate : take_char(text));
  }
  return wide;
}

std::string from_wide(std::wstring_view wide) {
  std::string text;
  text.reserve(wide.size());
  append_from_wide(text, wide);
  return text;
}

void append_from_wide(std::string& text, std::wstring_view wide) {
  for (std::size_t at = 0; at < wide.size(); ++at) {
    const char32_t unit = wide[at];
    if (is_high(unit) && at + 1 < wide.size() && is_low(wide[at + 1])) {
      // D83D DE00 gives 0x10000 + 0xF400 + 0x200, which is 0x1F600. The increment skips the low
      // half, which is used up here.
      append_char(text, kFirstPaired + ((unit - kFirstHigh) << 10) + (wide[++at] - kFirstLow));
    } else if (is_high(unit) || is_low(unit)) {
      append_surrogate(text, unit);
    } else {
      append_char(text, unit);
    }
  }
}

}  // namespace nimbrale::platform

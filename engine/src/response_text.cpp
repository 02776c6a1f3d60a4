/*
 * Reads an HTTP body as UTF-8 text. The charset is taken from the header before the body is read,
 * and it alone decides between a byte-by-byte conversion and a check of the bytes as UTF-8.
 */
#include "engine/src/response_text.h"

#include <algorithm>
#include <array>

#include "base/src/text.h"
#include "base/src/unicode.h"

namespace nimbrale {
namespace {

bool declares_western_charset(std::string_view content_type) {
  constexpr std::array<std::string_view, 5> kNames = {"iso-8859-1", "latin1", "windows-1252",
                                                      "cp1252", "us-ascii"};
  constexpr std::string_view kParameter = "charset=";
  const std::string lowered = ascii_lower(content_type);
  // Text/HTML; charset="Latin1" gives the piece charset="latin1", which matches once its quotes
  // are trimmed.
  return std::ranges::any_of(split(lowered, "; \t"), [&](std::string_view piece) {
    return piece.starts_with(kParameter) &&
           std::ranges::count(kNames, trim(piece.substr(kParameter.size()), "\"")) > 0;
  });
}

/// As browsers do, reads all these charsets as Windows-1252, which includes the others.
std::string western_to_utf8(std::string_view bytes) {
  constexpr std::u32string_view kFrom0x80 = U"€\x81‚ƒ„…†‡ˆ‰Š‹Œ\x8DŽ\x8F\x90‘’“”•–—˜™š›œ\x9DžŸ";
  static_assert(kFrom0x80.size() == 0x20);
  std::string text;
  for (const char byte : bytes) {
    // Where char is signed, 0xE9 would be negative and convert to a huge code instead of U+00E9.
    const char32_t code = static_cast<unsigned char>(byte);
    append_char(text, code >= 0x80 && code < 0xA0 ? kFrom0x80[code - 0x80] : code);
  }
  return text;
}

}  // namespace

platform::HttpResult<std::string> read_text(platform::HttpResponse& response, std::size_t limit) {
  const bool western = declares_western_charset(response.header("Content-Type").value_or(""));
  std::string bytes = TRY(response.read_all(limit));
  if (western) return western_to_utf8(bytes);
  // A limit that cuts a character in two also leads here.
  if (!is_valid_utf8(bytes)) return lossy_utf8(bytes);
  return bytes;
}

}  // namespace nimbrale

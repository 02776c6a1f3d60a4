#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Text is UTF-8 everywhere. A "character" is a Unicode scalar value.
namespace nimbrale {

bool is_valid_utf8(std::string_view bytes);

/// The same text with U+FFFD in place of whatever is not valid UTF-8.
std::string lossy_utf8(std::string_view bytes);

/// Invalid sequences become U+FFFD.
std::string normalize_nfc(std::string_view text);

std::string to_lower(std::string_view text);

/// The first `count` characters.
std::string_view truncate_chars(std::string_view text, std::size_t count);

/// The longest start of a valid text that ends between two characters and holds at most `bytes`.
std::string_view whole_chars_within(std::string_view text, std::size_t bytes);

/// Without Unicode white space at either end.
std::string_view trim_white_space(std::string_view text);

bool is_white_space(char32_t character);
bool is_control(char32_t character);

/// Takes the first character off a text that is not empty; an invalid sequence gives U+FFFD.
char32_t take_char(std::string_view& text);
void append_char(std::string& text, char32_t character);

}  // namespace nimbrale

#pragma once

#include <string>
#include <string_view>

namespace nimbrale {

/// Writes every byte as %XX, except ASCII letters, digits and the bytes of `kept`.
std::string percent_encode(std::string_view bytes, std::string_view kept);

/// A "%" that two hexadecimal digits do not follow stays as it is.
std::string percent_decode(std::string_view text);

std::string base64_encode(std::string_view bytes);

/// Safe as XML content and inside a double-quoted attribute.
std::string xml_escape(std::string_view text);

}  // namespace nimbrale

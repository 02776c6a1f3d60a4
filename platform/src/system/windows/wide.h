#pragma once

#include <string>
#include <string_view>

// Between the system's UTF-16 and our UTF-8. Unpaired surrogates survive both ways (WTF-8).
namespace nimbrale::platform {

/// Any other invalid sequence becomes U+FFFD.
std::wstring to_wide(std::string_view text);

std::string from_wide(std::wstring_view wide);
void append_from_wide(std::string& text, std::wstring_view wide);

}  // namespace nimbrale::platform

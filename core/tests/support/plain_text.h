#pragma once

#include <string>
#include <string_view>

namespace nimbrale {

/// The text with its no-break spaces as plain ones, for tests of what it says rather than of how
/// it is laid out.
inline std::string plain(std::string_view text) {
  std::string result(text);
  for (const std::string_view space : {"\u00a0", "\u202f"}) {
    for (auto at = result.find(space); at != std::string::npos; at = result.find(space, at)) {
      result.replace(at, space.size(), " ");
    }
  }
  return result;
}

}  // namespace nimbrale

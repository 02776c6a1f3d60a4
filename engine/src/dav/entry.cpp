#include "engine/src/dav/entry.h"

#include "base/src/text.h"
#include "base/src/unicode.h"

namespace nimbrale {
namespace {

/// Takes off the text what precedes its first white space, and that white space.
std::string_view take_token(std::string_view& text) {
  const std::string_view start = text;
  while (!text.empty()) {
    const std::size_t length = start.size() - text.size();
    if (is_white_space(take_char(text))) return start.substr(0, length);
  }
  return start;
}

}  // namespace

std::optional<std::string> parse_sha256_checksum(const DavEntry& entry) {
  for (std::string_view rest = entry.checksums; !rest.empty();) {
    const std::string_view token = take_token(rest);
    if (token.starts_with("SHA256:") || token.starts_with("sha256:")) {
      return ascii_lower(token.substr(token.find(':') + 1));
    }
  }
  return std::nullopt;
}

}  // namespace nimbrale

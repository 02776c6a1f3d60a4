/*
 * Finds headers by name and tests requests against a filter.
 */
#include "devserver/src/message.h"

#include "base/src/text.h"

namespace nimbrale::devserver {

// When a header is repeated, the first one in the list wins.
std::optional<std::string> find_header(const Headers& headers, std::string_view name) {
  for (const auto& [key, value] : headers) {
    if (equals_ignoring_ascii_case(key, name)) return value;
  }
  return std::nullopt;
}

// The method is compared with regard to case. An empty path needs no test of its own, since find
// locates an empty fragment at position 0 of any path.
bool RequestFilter::matches(const Request& request) const {
  return (method.empty() || method == request.method) &&
         request.path.find(path) != std::string::npos;
}

}  // namespace nimbrale::devserver

#include "engine/src/scan/refused_names.h"

#include <algorithm>
#include <string>

#include "base/src/text.h"

namespace nimbrale {
namespace {

// Asked of every name in every pass: compared in place, without a lowered copy.
bool ends_with_ignoring_ascii_case(std::string_view name, std::string_view suffix) {
  return name.size() >= suffix.size() &&
         equals_ignoring_ascii_case(name.substr(name.size() - suffix.size()), suffix);
}

}  // namespace

bool server_refuses_name(std::string_view name) {
  // Every character below a space is one byte in UTF-8, and no byte of a longer one is below it.
  const bool forbidden_character = std::ranges::any_of(
      name, [](char byte) { return byte == '\\' || static_cast<unsigned char>(byte) < 0x20; });
  // The server takes a name ending in ".part" for one of its own partial uploads.
  return forbidden_character || name.size() > kLongestServerName ||
         equals_ignoring_ascii_case(name, ".htaccess") ||
         ends_with_ignoring_ascii_case(name, ".part") ||
         ends_with_ignoring_ascii_case(name, ".filepart");
}

bool server_refuses_path(std::string_view rel) {
  return std::ranges::any_of(split(rel, "/"), server_refuses_name);
}

}  // namespace nimbrale

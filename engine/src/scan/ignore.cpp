#include "engine/src/scan/ignore.h"

#include <algorithm>
#include <array>
#include <string>

#include "base/src/text.h"
#include "base/src/unicode.h"

namespace nimbrale {
namespace {

using namespace std::string_view_literals;

constexpr std::array kDirectories{".sync"sv, "$recycle.bin"sv, ".tmp.driveupload"sv,
                                  ".tmp.drivedownload"sv, "system volume information"sv};
constexpr std::array kFiles{"thumbs.db"sv, ".ds_store"sv, "desktop.ini"sv, "ehthumbs.db"sv};
constexpr std::array kFilePrefixes{"~$"sv, ".~lock."sv, "~wrl"sv};
constexpr std::array kFileSuffixes{".tmp"sv,  ".temp"sv,    ".crdownload"sv,
                                   ".part"sv, ".partial"sv, ".download"sv};

bool is_ascii(char byte) { return static_cast<unsigned char>(byte) < 0x80; }

template <class... Patterns>
bool has_last_byte(char lowered, const Patterns&... patterns) {
  const auto in = [&](const auto& list) {
    return std::ranges::any_of(list, [&](std::string_view p) { return p.back() == lowered; });
  };
  return (in(patterns) || ...);
}

// Lowering maps each character on its own, and an ASCII byte is a character of its own: a name
// whose first and last bytes are ASCII and begin and end no pattern cannot match one once lowered.
// Nearly every name is turned away so, without the cost of lowering it.
bool may_match(std::string_view name, bool is_dir) {
  const char first = name.front();
  const char last = name.back();
  if (!is_ascii(first) || !is_ascii(last)) return true;
  const char lower_first = ascii_lower(first);
  const char lower_last = ascii_lower(last);
  if (is_dir) return has_last_byte(lower_last, kDirectories);
  return has_last_byte(lower_last, kFiles, kFileSuffixes) ||
         std::ranges::any_of(kFilePrefixes,
                             [&](std::string_view p) { return p[0] == lower_first; });
}

}  // namespace

bool is_ignored(std::string_view name, bool is_dir) {
  using std::ranges::any_of;
  if (name.empty() || !may_match(name, is_dir)) return false;
  const std::string lower = to_lower(name);
  const auto is_whole = [&](std::string_view pattern) { return lower == pattern; };
  if (is_dir) return any_of(kDirectories, is_whole);
  return any_of(kFiles, is_whole) ||
         any_of(kFilePrefixes, [&](auto prefix) { return lower.starts_with(prefix); }) ||
         any_of(kFileSuffixes, [&](auto suffix) { return lower.ends_with(suffix); });
}

}  // namespace nimbrale

#include "engine/src/scan/ignore.h"

#include <algorithm>
#include <array>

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

}  // namespace

bool is_ignored(std::string_view name, bool is_dir) {
  using std::ranges::any_of;
  const std::string lower = to_lower(name);
  const auto is_whole = [&](std::string_view pattern) { return lower == pattern; };
  if (is_dir) return any_of(kDirectories, is_whole);
  return any_of(kFiles, is_whole) ||
         any_of(kFilePrefixes, [&](auto prefix) { return lower.starts_with(prefix); }) ||
         any_of(kFileSuffixes, [&](auto suffix) { return lower.ends_with(suffix); });
}

}  // namespace nimbrale

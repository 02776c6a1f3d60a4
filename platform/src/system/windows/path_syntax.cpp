#include "platform/src/system/path_syntax.h"

#include <windows.h>

#include <algorithm>

#include "base/src/text.h"
#include "platform/src/system/windows/extended_path.h"
#include "platform/src/system/windows/wide.h"

namespace nimbrale::platform::path_syntax {

constexpr std::string_view kSeparators = R"(\/)";

namespace {

bool has_separator_at(std::string_view path, std::size_t at) {
  return at < path.size() && kSeparators.find(path[at]) != std::string_view::npos;
}

bool starts_with_drive(std::string_view path) {
  return path.size() >= 2 && path[1] == ':' && (path[0] | 0x20) >= 'a' && (path[0] | 0x20) <= 'z';
}

// Takes a name and the separator after it.
std::string_view take_name(std::string_view& path) {
  const auto name = path.substr(0, path.find_first_of(kSeparators));
  path.remove_prefix(std::min(name.size() + 1, path.size()));
  return name;
}

bool is_device_mark(std::string_view name) { return name == "?" || name == "."; }

struct LongRoot {
  std::size_t length;
  bool is_share;
};

// "\\server\share\", "\\?\C:\" or "\\?\UNC\server\share\".
LongRoot long_root(std::string_view path) {
  auto rest = path.substr(2);
  const bool is_device = is_device_mark(take_name(rest));
  const bool is_extended_share = equals_ignoring_ascii_case(take_name(rest), "UNC") && is_device;
  if (is_extended_share) {
    take_name(rest);
    take_name(rest);
  }
  return {path.size() - rest.size(), !is_device || is_extended_share};
}

bool has_long_root(std::string_view path) {
  return has_separator_at(path, 0) && has_separator_at(path, 1);
}

}  // namespace

bool is_allowed_in_name(char byte) {
  constexpr std::string_view kForbidden = R"(\/:*?"<>|)";
  return static_cast<unsigned char>(byte) >= ' ' && kForbidden.find(byte) == std::string_view::npos;
}

std::size_t root_length(std::string_view path) {
  if (has_long_root(path)) return long_root(path).length;
  const std::size_t drive = starts_with_drive(path) ? 2 : 0;
  return has_separator_at(path, drive) ? drive + 1 : drive;
}

std::string normal_root(std::string_view root) {
  std::string normal(root);
  std::replace(normal.begin(), normal.end(), '/', '\\');
  // A share is the same with or without its final separator, unlike a drive.
  if (has_long_root(root) && long_root(root).is_share && !normal.ends_with('\\')) normal += '\\';
  return normal;
}

// "\\?\C:\" is "C:\" to the system, and a drive letter or a server has no case.
bool same_root(std::string_view a, std::string_view b) {
  const auto plain = [](std::string_view root) {
    return normal_root(without_extended_prefix(normal_root(root)).bytes());
  };
  return same_name(plain(a), plain(b));
}

// As the file system does: letter by letter, through the system's table of capitals.
bool same_name(std::string_view a, std::string_view b) {
  const std::wstring wide_a = to_wide(a);
  const std::wstring wide_b = to_wide(b);
  return CompareStringOrdinal(wide_a.data(), static_cast<int>(wide_a.size()), wide_b.data(),
                              static_cast<int>(wide_b.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace nimbrale::platform::path_syntax

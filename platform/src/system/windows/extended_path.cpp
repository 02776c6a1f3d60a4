#include "platform/src/system/windows/extended_path.h"

#include <vector>

#include "base/src/text.h"
#include "platform/src/system/path_syntax.h"
#include "platform/src/system/windows/call.h"
#include "platform/src/system/windows/wide.h"

namespace nimbrale::platform {
namespace {

constexpr std::string_view kPrefix = R"(\\?\)";
constexpr std::string_view kDevicePrefix = R"(\\.\)";
constexpr std::string_view kNetworkPrefix = R"(\\?\UNC\)";
constexpr std::string_view kNetwork = R"(\\)";

bool is_absolute(std::string_view root) {
  return root.starts_with(kNetwork) || root.ends_with(R"(:\)");
}

// What "", "\" or "C:" stands for at present.
SystemResult<std::string> starting_directory(const std::string& root) {
  const std::wstring start = to_wide(root + '.');
  return fetch_text([&](wchar_t* buffer, DWORD capacity) {
    return GetFullPathNameW(start.c_str(), capacity, buffer, nullptr);
  });
}

std::string extended_root(const std::string& root) {
  if (root.starts_with(kPrefix) || root.starts_with(kDevicePrefix)) {
    return std::string(kPrefix) + root.substr(kPrefix.size());
  }
  if (root.starts_with(kNetwork)) return std::string(kNetworkPrefix) + root.substr(kNetwork.size());
  return std::string(kPrefix) + root;
}

std::vector<std::string_view> names_without_dots(std::string_view relative) {
  std::vector<std::string_view> names;
  for (const auto name : split(relative, path_syntax::kSeparators)) {
    if (name == "..") {
      if (!names.empty()) names.pop_back();
    } else if (name != ".") {
      names.push_back(name);
    }
  }
  return names;
}

}  // namespace

std::wstring extended_path(const Path& path) {
  const std::string_view bytes = path.bytes();
  if (bytes.empty() || bytes.find('\0') != std::string_view::npos) return {};

  const std::size_t root_length = path_syntax::root_length(bytes);
  const std::string root = path_syntax::normal_root(bytes.substr(0, root_length));
  const std::string_view relative = bytes.substr(root_length);
  if (!is_absolute(root)) {
    const auto start = starting_directory(root);
    return start ? extended_path(Path(*start) / relative) : std::wstring();
  }

  std::string extended = extended_root(root);
  for (const auto name : names_without_dots(relative)) {
    if (!extended.ends_with('\\')) extended += '\\';
    extended += name;
  }
  return to_wide(extended);
}

SystemError last_error_on(std::wstring_view extended) {
  constexpr std::size_t kLongestName = 255;
  const std::size_t name_length = extended.size() - (extended.rfind(L'\\') + 1);
  return name_length > kLongestName ? SystemError::from_code(ERROR_FILENAME_EXCED_RANGE)
                                    : SystemError::last();
}

Path without_extended_prefix(std::string path) {
  if (path.starts_with(kNetworkPrefix)) {
    path.replace(0, kNetworkPrefix.size(), kNetwork);
  } else if (path.starts_with(kPrefix)) {
    path.erase(0, kPrefix.size());
  }
  return Path(std::move(path));
}

}  // namespace nimbrale::platform

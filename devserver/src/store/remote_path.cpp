/*
 * Builds and splits the remote paths that FileTree and TrashBin use as keys. The empty path stands
 * for the root, so a lone name has an empty parent and child_of adds no slash after an empty
 * folder.
 */
#include "devserver/src/store/remote_path.h"

#include "base/src/text.h"
#include "base/src/unicode.h"

namespace nimbrale::devserver {

std::string to_remote_path(std::string_view text) {
  std::string path;
  for (const std::string_view name : split(text, "/")) path = child_of(path, name);
  // Composed and decomposed spellings of an accented name thus lead to the same node.
  return normalize_nfc(path);
}

// "Docs/a.txt" gives "Docs", and "a.txt" gives an empty view. The result points into the argument,
// which has to outlive it.
std::string_view parent_of(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return path.substr(0, slash == std::string_view::npos ? 0 : slash);
}

std::string_view name_of(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string child_of(std::string_view folder, std::string_view name) {
  std::string path(folder);
  if (!path.empty()) path += '/';
  return path.append(name);
}

}  // namespace nimbrale::devserver

#include "platform/src/system/file_system.h"

#include <vector>

namespace nimbrale::platform {

bool is_directory(const Path& path) {
  const auto info = file_info(path);
  return info && info->type == FileType::Directory;
}

SystemResult<void> create_directories(const Path& path) {
  if (path.empty() || is_directory(path)) return {};
  auto created = create_directory(path);
  const auto parent = path.parent();
  if (!created && created.error().kind == SystemError::Kind::NotFound && parent) {
    TRY(create_directories(*parent));
    created = create_directory(path);
  }
  // Somebody else may have been quicker.
  if (!created && is_directory(path)) return {};
  return created;
}

SystemResult<void> remove_tree(const Path& path) {
  const FileInfo info = TRY(link_info(path));
  if (info.type != FileType::Directory) return remove_file(path);

  std::vector<Path> children;
  TRY(list_directory(path, [&](std::string_view name, const SystemResult<FileInfo>&) {
    children.push_back(path / name);
  }));
  for (const Path& child : children) TRY(remove_tree(child));
  return remove_empty_directory(path);
}

}  // namespace nimbrale::platform

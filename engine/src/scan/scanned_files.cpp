/*
 * Reaches scanned items again through the root directory that the scan holds, and compares them
 * with the size and time recorded then. Opening and the vanished check both go through
 * `folder_of`, which keeps the last folder, so a run of files in one folder walks down to it once.
 */
#include "engine/src/scan/scanned_files.h"

#include "base/src/text.h"

namespace nimbrale {

EngineResult<platform::File> ScannedFiles::open(const ScannedItem& item) {
  const std::string_view disk_rel = scan_.disk_rel(item.rel);
  const platform::Path path = TRY(path_of(item));
  const platform::Directory* folder = TRY(io_at(path, folder_of(disk_rel)));
  platform::File file = TRY(io_at(path, folder->open_file(rel_name(disk_rel))));
  // Asked of the open handle, not of the name: what is compared is the very file returned.
  const platform::FileInfo info = TRY(io_at(path, file.info()));
  if (info.type != platform::FileType::File || info.size != item.state.size ||
      info.mtime_ns != item.state.mtime_ns) {
    return fail(EngineError::ChangedDuringUpload{});
  }
  return file;
}

EngineResult<void> ScannedFiles::check_unchanged(const ScannedItem& item) {
  TRY(open(item));
  return {};
}

// Only when nothing at all stands at the name any more: a file that the scan lists but that cannot
// be opened would otherwise send the next pass after it again and again.
bool ScannedFiles::has_vanished(const ScannedItem& item) {
  const std::string_view disk_rel = scan_.disk_rel(item.rel);
  auto folder = folder_of(disk_rel);
  if (!folder) return folder.error().kind == platform::SystemError::Kind::NotFound;
  const auto found = (*folder)->child_info(rel_name(disk_rel));
  return !found && found.error().kind == platform::SystemError::Kind::NotFound;
}

platform::SystemResult<const platform::Directory*> ScannedFiles::folder_of(
    std::string_view disk_rel) {
  const std::string_view wanted = remote_parent(disk_rel);
  if (wanted.empty()) return scan_.root_directory.get();
  if (folder_ && folder_rel_ == wanted) return &*folder_;
  // Dropped before the walk, so that a failure on the way leaves no folder to match the old
  // `folder_rel_`. Pointers returned earlier end here.
  folder_.reset();
  std::optional<platform::Directory> reached;
  for (const std::string_view name : split(wanted, "/")) {
    // For "a/b/c.txt", "a" is opened from the root, then "b" from "a".
    const platform::Directory& from = reached ? *reached : *scan_.root_directory;
    reached = TRY(from.open_directory(name));
  }
  folder_ = std::move(reached);
  folder_rel_ = wanted;
  return &*folder_;
}

}  // namespace nimbrale

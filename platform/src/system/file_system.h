#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/src/system/error.h"
#include "platform/src/system/path.h"

// Operations on names. Paths are not limited to 260 characters.
namespace nimbrale::platform {

enum class FileType {
  File,
  Directory,
  Link,     ///< A symbolic link or a junction: any reparse point that stands for another name.
  Special,  ///< A device, a pipe, a socket: nothing to back up, and opening it may block.
};

struct FileInfo {
  FileType type = FileType::File;
  std::uint64_t size = 0;     ///< 0 for anything but a file.
  std::int64_t mtime_ns = 0;  ///< Since 1970; 0 for an earlier time, saturated for a far one.
  bool cloud_only = false;    ///< A placeholder whose content is not on this disk.
};

/// Follows links.
SystemResult<FileInfo> file_info(const Path& path);

/// Describes a link itself, so a dangling one is found too.
SystemResult<FileInfo> link_info(const Path& path);

/// Follows links; any failure counts as "no".
bool is_directory(const Path& path);

/// Gives each child of a directory but "." and "..", in the system's order, links not followed.
/// `info` fails when only the child's name could be read. An error may come after some children
/// were given: the listing is then incomplete.
using ChildVisitor = std::function<void(std::string_view name, const SystemResult<FileInfo>& info)>;
SystemResult<void> list_directory(const Path& directory, const ChildVisitor& visit);

/// Absolute, with links resolved and the disk's letter case, without any extended-length prefix.
SystemResult<Path> canonical_path(const Path& path);

/// In an existing parent; `AlreadyExists` when anything stands there.
SystemResult<void> create_directory(const Path& path);

/// With its missing parents. An existing directory is no error.
SystemResult<void> create_directories(const Path& path);

/// Removes a file, or a link without touching its target.
SystemResult<void> remove_file(const Path& path);
SystemResult<void> remove_empty_directory(const Path& path);

/// With everything below it. Links are removed, never followed.
SystemResult<void> remove_tree(const Path& path);

/// Replaces a file that stands at `to`.
SystemResult<void> move_replacing(const Path& from, const Path& to);

/// Fails with `AlreadyExists` when anything stands at `to`; the test and the move are one step.
SystemResult<void> move_without_replacing(const Path& from, const Path& to);

/// Sets the last-write time only.
SystemResult<void> set_local_mtime(const Path& path, std::int64_t unix_secs);

}  // namespace nimbrale::platform

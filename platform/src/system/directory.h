#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "platform/src/system/error.h"
#include "platform/src/system/file.h"
#include "platform/src/system/file_system.h"
#include "platform/src/system/path.h"

// The user's disk is touched through open directories. A folder that was opened is the folder acted
// on: every item below it is reached by its name relative to the handle of its parent, and a link
// or junction met on the way is refused, never followed. Whoever can write the folder may rename
// its items or put a link in their place at any moment; what this process opens, makes, renames or
// deletes still lies inside the folder that it opened. A path is kept for messages and records.
namespace nimbrale::platform {

/// An open directory. Other programs may go on using, renaming and deleting it.
class Directory {
 public:
  /// The directory at an absolute path, each component opened in turn from the root of its volume
  /// or share without following a link: `Kind::Link` when one stands anywhere on the way,
  /// `Kind::NotADirectory` when a file stands there.
  static SystemResult<Directory> open(const Path& path);

  Directory(Directory&&) noexcept;
  Directory& operator=(Directory&&) noexcept;
  ~Directory();

  /// What this directory was opened as, or as what its parent gave it. For display and records
  /// only: nothing here goes through it.
  [[nodiscard]] const Path& path() const { return path_; }

  /// A child directory, with the same errors as `open`.
  [[nodiscard]] SystemResult<Directory> open_directory(std::string_view name) const;

  /// A new child directory; `AlreadyExists` when anything stands at the name, a link included.
  [[nodiscard]] SystemResult<void> create_directory(std::string_view name) const;

  /// The child directory, made when nothing stands at the name.
  [[nodiscard]] SystemResult<Directory> open_or_create_directory(std::string_view name) const;

  /// As `list_directory`, from the first child at each call. Listings of one directory take turns:
  /// its visitor must not list that same directory.
  [[nodiscard]] SystemResult<void> list(const ChildVisitor& visit) const;

  /// The child itself: a link is described, not followed.
  [[nodiscard]] SystemResult<FileInfo> child_info(std::string_view name) const;

  /// A child file for reading, with backup semantics; `Kind::Link` for a link, `Kind::IsADirectory`
  /// for a directory.
  [[nodiscard]] SystemResult<File> open_file(std::string_view name) const;

  /// A child file made here and now, for writing: `AlreadyExists` when anything stands at the name.
  [[nodiscard]] SystemResult<File> create_new_file(std::string_view name) const;

  /// Removes a child file, or a link itself; `Kind::IsADirectory` for a directory.
  [[nodiscard]] SystemResult<void> remove_file(std::string_view name) const;

  /// Renames a child file within this directory; `AlreadyExists` when anything stands at `to`.
  /// The test and the rename are one step.
  [[nodiscard]] SystemResult<void> move_without_replacing(std::string_view from,
                                                          std::string_view to) const;

  /// Sets a child file's last-write time; a link is refused.
  [[nodiscard]] SystemResult<void> set_mtime(std::string_view name, std::int64_t unix_secs) const;

 private:
  struct Native;
  Directory(std::unique_ptr<Native> native, Path path);

  /// The root of a volume or share, as it begins an absolute path; refuses the start of a relative
  /// one ("", "C:").
  static SystemResult<Directory> open_root(const Path& root);

  std::unique_ptr<Native> native_;
  Path path_;
};

/// For tests: runs before each system call that a `Directory` makes, with a short name of the
/// operation ("open_directory", "create_new_file", …) and the path of the item concerned, so that
/// a test can swap a folder for a link at that very moment. An empty function removes it. Set it
/// while no other thread touches the disk.
void set_directory_call_hook_for_tests(
    std::function<void(std::string_view operation, const Path& item)> hook);

}  // namespace nimbrale::platform

#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/src/system/error.h"
#include "platform/src/system/file_system.h"
#include "platform/src/system/path.h"

namespace nimbrale::platform {

/// An open file. Other programs may go on reading, writing, renaming and deleting it.
class File {
 public:
  /// With backup semantics: under the backup privilege, access rights do not stop the read.
  static SystemResult<File> open_read(const Path& path);

  /// For writing; created when missing, emptied otherwise.
  static SystemResult<File> create(const Path& path);

  /// For writing, made here and now: fails with `AlreadyExists` when anything stands at the path,
  /// a link included, so that nobody else's file is ever opened.
  static SystemResult<File> create_new(const Path& path);

  /// For writing at the end; created when missing.
  static SystemResult<File> open_append(const Path& path);

  File(File&&) noexcept;
  File& operator=(File&&) noexcept;
  ~File();

  /// May give less than asked; 0 at the end of the file.
  SystemResult<std::size_t> read(std::span<char> buffer);
  SystemResult<void> write_all(std::string_view bytes);
  SystemResult<void> seek(std::uint64_t offset);

  /// What the open file is now: its type, size and time, whatever its name has become.
  [[nodiscard]] SystemResult<FileInfo> info() const;

  /// Returns once the content is on the disk itself.
  SystemResult<void> flush_to_disk();

 private:
  friend class Directory;  // Opens files relative to itself.

  struct Native;
  explicit File(std::unique_ptr<Native> native);

  SystemResult<std::size_t> write_some(std::string_view bytes);

  std::unique_ptr<Native> native_;
};

SystemResult<std::string> read_file(const Path& path);

/// Creates or empties the file, then writes it.
SystemResult<void> write_file(const Path& path, std::string_view bytes);

/// Readers see the former content or the new one, never a part, even after a power cut.
SystemResult<void> replace_file(const Path& path, std::string_view bytes);

}  // namespace nimbrale::platform

#pragma once

#include <memory>

#include "platform/src/system/error.h"
#include "platform/src/system/path.h"

namespace nimbrale::platform {

/// An exclusive lock on a file, held until the object or its process is gone.
class FileLock {
 public:
  /// Creates the file when missing and never waits: `InUse` when somebody holds the lock, in this
  /// process or another.
  static SystemResult<FileLock> acquire(const Path& path);

  FileLock(FileLock&&) noexcept;
  FileLock& operator=(FileLock&&) noexcept;
  ~FileLock();

 private:
  struct Native;
  explicit FileLock(std::unique_ptr<Native> native);

  std::unique_ptr<Native> native_;
};

}  // namespace nimbrale::platform

/*
 * Holds an exclusive `flock` on a file, created if missing, for as long as the descriptor inside
 * the `FileLock` stays open.
 */
#include "platform/src/system/file_lock.h"

#include <sys/file.h>

#include "platform/src/system/linux/call.h"

namespace nimbrale::platform {

struct FileLock::Native {
  Descriptor descriptor;
};

FileLock::FileLock(std::unique_ptr<Native> native) : native_(std::move(native)) {}
FileLock::FileLock(FileLock&&) noexcept = default;
FileLock& FileLock::operator=(FileLock&&) noexcept = default;
FileLock::~FileLock() = default;

SystemResult<FileLock> FileLock::acquire(const Path& path) {
  Descriptor file = TRY(open_descriptor(path, O_WRONLY | O_CREAT));
  // With `LOCK_NB`, a lock that is held elsewhere makes this fail at once instead of waiting.
  TRY(check(flock(file.get(), LOCK_EX | LOCK_NB)));
  return FileLock(std::make_unique<Native>(Native{std::move(file)}));
}

}  // namespace nimbrale::platform

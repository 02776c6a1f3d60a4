#include "platform/src/system/file_lock.h"

#include "platform/src/system/windows/call.h"
#include "platform/src/system/windows/open.h"

namespace nimbrale::platform {

struct FileLock::Native {
  Handle handle;
};

FileLock::FileLock(std::unique_ptr<Native> native) : native_(std::move(native)) {}
FileLock::FileLock(FileLock&&) noexcept = default;
FileLock& FileLock::operator=(FileLock&&) noexcept = default;
FileLock::~FileLock() = default;

SystemResult<FileLock> FileLock::acquire(const Path& path) {
  Handle file = TRY(open_shared(path, GENERIC_WRITE, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL));
  OVERLAPPED from_start{};
  TRY(check(LockFileEx(file.get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD,
                       MAXDWORD, &from_start)));
  return FileLock(std::make_unique<Native>(Native{std::move(file)}));
}

}  // namespace nimbrale::platform

#include "platform/src/system/linux/file_facts.h"

#include <cerrno>
#include <limits>

#include "platform/src/system/linux/call.h"

namespace nimbrale::platform {
namespace {

FileType type_of(mode_t mode) {
  if (S_ISREG(mode)) return FileType::File;
  if (S_ISDIR(mode)) return FileType::Directory;
  return S_ISLNK(mode) ? FileType::Link : FileType::Special;
}

std::int64_t nanoseconds_of(const timespec& time) {
  constexpr std::int64_t kPerSecond = 1'000'000'000;
  constexpr std::int64_t kLatest = std::numeric_limits<std::int64_t>::max();
  if (time.tv_sec < 0) return 0;
  if (time.tv_sec > (kLatest - time.tv_nsec) / kPerSecond) return kLatest;
  return time.tv_sec * kPerSecond + time.tv_nsec;
}

}  // namespace

FileInfo info_of(const struct stat& status) {
  return {.type = type_of(status.st_mode),
          .size = S_ISREG(status.st_mode) ? static_cast<std::uint64_t>(status.st_size) : 0,
          .mtime_ns = nanoseconds_of(status.st_mtim)};
}

SystemResult<FileInfo> info_at(int directory, const char* name, int flags) {
  struct stat status {};
  TRY(check(fstatat(directory, name, &status, flags)));
  return info_of(status);
}

SystemResult<void> list_stream(DIR* stream, const ChildVisitor& visit) {
  const int descriptor = dirfd(stream);
  for (;;) {
    // Nothing else tells the end from a failure.
    errno = 0;
    const dirent* child = readdir(stream);
    if (child == nullptr) return check(errno == 0 ? 0 : -1);
    const std::string_view name = child->d_name;
    if (name == "." || name == "..") continue;
    visit(name, info_at(descriptor, child->d_name, AT_SYMLINK_NOFOLLOW));
  }
}

}  // namespace nimbrale::platform

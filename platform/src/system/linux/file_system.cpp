#include "platform/src/system/file_system.h"

#include <dirent.h>
#include <sys/stat.h>

#include <array>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>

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

SystemResult<FileInfo> info_at(int directory, const char* name, int flags) {
  struct stat status {};
  TRY(check(fstatat(directory, name, &status, flags)));
  return FileInfo{.type = type_of(status.st_mode),
                  .size = S_ISREG(status.st_mode) ? static_cast<std::uint64_t>(status.st_size) : 0,
                  .mtime_ns = nanoseconds_of(status.st_mtim)};
}

struct CloseDirectory {
  void operator()(DIR* stream) const { closedir(stream); }
};

}  // namespace

SystemResult<FileInfo> file_info(const Path& path) { return info_at(AT_FDCWD, c_path(path), 0); }

SystemResult<FileInfo> link_info(const Path& path) {
  return info_at(AT_FDCWD, c_path(path), AT_SYMLINK_NOFOLLOW);
}

SystemResult<void> list_directory(const Path& directory, const ChildVisitor& visit) {
  const std::unique_ptr<DIR, CloseDirectory> stream(opendir(c_path(directory)));
  if (!stream) return fail(SystemError::last());
  const int descriptor = dirfd(stream.get());
  for (;;) {
    // Nothing else tells the end from a failure.
    errno = 0;
    const dirent* child = readdir(stream.get());
    if (child == nullptr) return check(errno == 0 ? 0 : -1);
    const std::string_view name = child->d_name;
    if (name == "." || name == "..") continue;
    visit(name, info_at(descriptor, child->d_name, AT_SYMLINK_NOFOLLOW));
  }
}

SystemResult<Path> canonical_path(const Path& path) {
  std::array<char, PATH_MAX> resolved{};
  if (realpath(c_path(path), resolved.data()) == nullptr) return fail(SystemError::last());
  return Path(resolved.data());
}

SystemResult<void> create_directory(const Path& path) { return check(mkdir(c_path(path), 0777)); }

SystemResult<void> remove_file(const Path& path) { return check(unlink(c_path(path))); }

SystemResult<void> remove_empty_directory(const Path& path) { return check(rmdir(c_path(path))); }

SystemResult<void> move_replacing(const Path& from, const Path& to) {
  return check(rename(c_path(from), c_path(to)));
}

SystemResult<void> move_without_replacing(const Path& from, const Path& to) {
  const int outcome = renameat2(AT_FDCWD, c_path(from), AT_FDCWD, c_path(to), RENAME_NOREPLACE);
  if (outcome == 0 || (errno != EINVAL && errno != ENOSYS)) return check(outcome);
  // The file system lacks the flag, but a new link never replaces anything either.
  TRY(check(link(c_path(from), c_path(to))));
  return remove_file(from);
}

SystemResult<void> set_local_mtime(const Path& path, std::int64_t unix_secs) {
  const std::array<timespec, 2> access_and_write{{{0, UTIME_OMIT}, {unix_secs, 0}}};
  return check(utimensat(AT_FDCWD, c_path(path), access_and_write.data(), 0));
}

}  // namespace nimbrale::platform

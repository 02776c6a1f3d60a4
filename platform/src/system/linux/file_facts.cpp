/*
 * Turns what the kernel reports of an item into a `FileInfo`, and lists a directory through its
 * descriptor. `info_of` converts, `info_at` feeds it from `fstatat`, and `list_descriptor` calls
 * `info_at` for the names it reads, so a listing and a single query give the same facts.
 */
#include "platform/src/system/linux/file_facts.h"

#include <dirent.h>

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
  // Divides rather than multiplies, so the test itself cannot overflow. With `tv_nsec` at 0 the
  // last second that fits is 9223372036; a later one gives the maximum.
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

// By the system call itself: a stream would need a descriptor of its own, and so one more open
// for each directory of the scan.
SystemResult<void> list_descriptor(int directory, const ChildVisitor& visit) {
  constexpr std::size_t kSize = 32768;
  const auto buffer = std::make_unique_for_overwrite<char[]>(kSize);
  for (;;) {
    const ssize_t count = uninterrupted([&] { return getdents64(directory, buffer.get(), kSize); });
    TRY(check(count));
    if (count == 0) return {};
    for (ssize_t at = 0; at < count;) {
      const auto* child = reinterpret_cast<const dirent64*>(buffer.get() + at);
      // Advances before the `continue` below, which would otherwise read the same record forever.
      at += child->d_reclen;
      const std::string_view name = child->d_name;
      if (name == "." || name == "..") continue;
      // A child that vanished since the read reaches the visitor as an error of its own, and the
      // listing goes on. `name` points into the buffer, which the next read overwrites.
      visit(name, info_at(directory, child->d_name, AT_SYMLINK_NOFOLLOW));
    }
  }
}

}  // namespace nimbrale::platform

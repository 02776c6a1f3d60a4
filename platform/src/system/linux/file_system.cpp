/*
 * Carries out operations on paths through the matching system or library calls, and hands their
 * failures back as a `SystemResult`. Relative paths start from the working directory.
 */
#include "platform/src/system/file_system.h"

#include <array>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "platform/src/system/linux/call.h"
#include "platform/src/system/linux/file_facts.h"

namespace nimbrale::platform {
// Follows links, so a dangling one fails here while `link_info` still describes it.
SystemResult<FileInfo> file_info(const Path& path) { return info_at(AT_FDCWD, c_path(path), 0); }

SystemResult<FileInfo> link_info(const Path& path) {
  return info_at(AT_FDCWD, c_path(path), AT_SYMLINK_NOFOLLOW);
}

SystemResult<void> list_directory(const Path& directory, const ChildVisitor& visit) {
  const Descriptor opened = TRY(open_descriptor(directory, O_RDONLY | O_DIRECTORY));
  return list_descriptor(opened.get(), visit);
}

// Every component must exist, the last one included, or `realpath` fails.
SystemResult<Path> canonical_path(const Path& path) {
  std::array<char, PATH_MAX> resolved{};
  if (realpath(c_path(path), resolved.data()) == nullptr) return fail(SystemError::last());
  return Path(resolved.data());
}

// The process's umask takes its bits away from 0777: with 022, the directory gets 0755.
SystemResult<void> create_directory(const Path& path) { return check(mkdir(c_path(path), 0777)); }

SystemResult<void> remove_file(const Path& path) { return check(unlink(c_path(path))); }

SystemResult<void> remove_empty_directory(const Path& path) { return check(rmdir(c_path(path))); }

SystemResult<void> move_replacing(const Path& from, const Path& to) {
  // `rename` swaps the name in one step but does not cross file systems: there it fails and copies
  // nothing.
  return check(rename(c_path(from), c_path(to)));
}

SystemResult<void> move_without_replacing(const Path& from, const Path& to) {
  return move_without_replacing_at(AT_FDCWD, c_path(from), c_path(to));
}

SystemResult<void> set_local_mtime(const Path& path, std::int64_t unix_secs) {
  // The first entry is the access time, left as it is; the second sets the modification time to a
  // whole second.
  const std::array<timespec, 2> access_and_write{{{0, UTIME_OMIT}, {unix_secs, 0}}};
  return check(utimensat(AT_FDCWD, c_path(path), access_and_write.data(), 0));
}

}  // namespace nimbrale::platform

#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/src/system/error.h"
#include "platform/src/system/linux/descriptor.h"
#include "platform/src/system/path.h"

// The calling conventions that POSIX functions share.
namespace nimbrale::platform {

/// Empty, which no call accepts, for a path that holds a NUL: cut there, it would name another
/// item.
inline const char* c_path(const Path& path) {
  return path.bytes().find('\0') == std::string::npos ? path.bytes().c_str() : "";
}

/// For the calls that return a negative number and set errno.
inline SystemResult<void> check(long outcome) {
  if (outcome < 0) return fail(SystemError::last());
  return {};
}

/// Repeats a call that a signal interrupted.
template <class Call>
auto uninterrupted(Call call) {
  for (;;) {
    const auto outcome = call();
    if (outcome >= 0 || errno != EINTR) return outcome;
  }
}

inline SystemResult<Descriptor> open_descriptor(const Path& path, int flags) {
  Descriptor opened(uninterrupted([&] { return open(c_path(path), flags | O_CLOEXEC, 0666); }));
  if (!opened) return fail(SystemError::last());
  return opened;
}

/// Renames within one directory; fails with EEXIST when anything stands at `to`.
inline SystemResult<void> move_without_replacing_at(int directory, const char* from,
                                                    const char* to) {
  const int outcome = renameat2(directory, from, directory, to, RENAME_NOREPLACE);
  if (outcome == 0 || (errno != EINVAL && errno != ENOSYS)) return check(outcome);
  // The file system lacks the flag, but a new link never replaces anything either.
  TRY(check(linkat(directory, from, directory, to, 0)));
  return check(unlinkat(directory, from, 0));
}

}  // namespace nimbrale::platform

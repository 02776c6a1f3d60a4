#pragma once

#include <fcntl.h>

#include <cerrno>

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

}  // namespace nimbrale::platform

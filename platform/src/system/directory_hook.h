#pragma once

#include <atomic>
#include <string_view>

#include "platform/src/system/path.h"

// The seam through which a test acts between two system calls of a `Directory`.
namespace nimbrale::platform::directory_hook {

extern std::atomic<bool> installed;

void call(std::string_view operation, const Path& item);

/// Before each system call on `name` in `directory`. Nothing but a flag is read while no hook is
/// set: the scan goes through here for every folder.
inline void before(std::string_view operation, const Path& directory, std::string_view name) {
  if (installed.load(std::memory_order_acquire)) [[unlikely]] {
    call(operation, directory / name);
  }
}

/// Before a system call on `item` itself.
inline void before(std::string_view operation, const Path& item) {
  if (installed.load(std::memory_order_acquire)) [[unlikely]] {
    call(operation, item);
  }
}

}  // namespace nimbrale::platform::directory_hook

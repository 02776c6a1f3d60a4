#pragma once

#include <memory>

#include "platform/src/system/error.h"
#include "platform/src/system/path.h"

namespace nimbrale::platform::test {

/// For as long as it lives, no thread can open the file or list the directory, whatever its rights.
/// The item still shows in its parent's listing. Throws when it cannot bring this about.
class Unreadable {
 public:
  /// How the attempts fail: `InUse` on Windows, `PermissionDenied` on Linux.
  static const SystemError::Kind kKind;

  explicit Unreadable(const Path& path);
  Unreadable(const Unreadable&) = delete;
  Unreadable& operator=(const Unreadable&) = delete;
  ~Unreadable();

 private:
  struct Native;
  std::unique_ptr<Native> native_;
};

}  // namespace nimbrale::platform::test

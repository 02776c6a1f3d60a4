#pragma once

#include <optional>
#include <string>

#include "base/src/result.h"

namespace nimbrale::platform {

/// A failed system call, in terms that mean the same on every system.
struct SystemError {
  enum class Kind {
    NotFound,
    PermissionDenied,
    AlreadyExists,
    InUse,  ///< Another program holds the file open or locked.
    NameTooLong,
    Link,           ///< A link or junction stands where a plain item was expected.
    NotADirectory,  ///< A file stands where a directory was expected.
    IsADirectory,   ///< A directory stands where a file was expected.
    Other,
  };

  Kind kind = Kind::Other;
  std::optional<int> code;  ///< The system's own number, when the system raised the error.
  std::string message;

  /// From a Windows error code or an errno value.
  static SystemError from_code(int code);

  /// From the calling thread's last error.
  static SystemError last();

  /// The message, followed by " (os error N)" when there is a code.
  [[nodiscard]] std::string text() const;
};

template <class T>
using SystemResult = Result<T, SystemError>;

}  // namespace nimbrale::platform

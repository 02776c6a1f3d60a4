#pragma once

#include <string>

#include "base/src/result.h"
#include "platform/src/system/error.h"

namespace nimbrale::platform {

/// Why the window could not be brought up. The two "missing" kinds are for the user to mend.
struct WindowError {
  enum class Kind {
    LoaderMissing,   ///< WebView2Loader.dll does not lie beside the program, or is unusable.
    RuntimeMissing,  ///< The WebView2 runtime is not installed on this computer.
    Other,
  };

  Kind kind = Kind::Other;
  SystemError cause;

  [[nodiscard]] std::string text() const { return cause.text(); }
};

template <class T>
using WindowResult = Result<T, WindowError>;

}  // namespace nimbrale::platform

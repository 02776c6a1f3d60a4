#pragma once

#include <string_view>

#include "platform/src/system/error.h"

namespace nimbrale::platform {

/// Desktop notifications, from any thread. On Windows they hang on the tray icon, so they fail
/// until `Desktop::create_tray` has been called.
class Notifier {
 public:
  virtual ~Notifier() = default;

  virtual SystemResult<void> notify(std::string_view title, std::string_view body) = 0;
};

}  // namespace nimbrale::platform

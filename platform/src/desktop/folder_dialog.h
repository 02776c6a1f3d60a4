#pragma once

#include <optional>
#include <string>

#include "platform/src/system/path.h"

namespace nimbrale::platform {

class FolderDialog {
 public:
  virtual ~FolderDialog() = default;

  /// Has the loop thread show the system's dialog and waits for the answer, so it must be called
  /// from another thread. No folder means that the user cancelled or that the loop has ended.
  virtual std::optional<Path> pick_folder(std::string title) = 0;
};

}  // namespace nimbrale::platform

#pragma once

#include <memory>
#include <string_view>

#include "platform/src/system/error.h"
#include "platform/src/system/path.h"

namespace nimbrale::platform {

/// Hands things to the user's other programs, from any thread, without waiting for them to end.
class Opener {
 public:
  virtual ~Opener() = default;

  /// The system opens whatever the text names, a program included: the caller vets it.
  virtual SystemResult<void> open_url(std::string_view url) = 0;

  /// A folder opens in the file manager, anything else with its default program. A path that does
  /// not exist fails with the system's message.
  virtual SystemResult<void> open_path(const Path& path) = 0;

  /// Opens the folder of `file` with the file selected, where the file manager can do that.
  virtual SystemResult<void> reveal_file(const Path& file) = 0;
};

std::unique_ptr<Opener> make_opener();

}  // namespace nimbrale::platform

#pragma once

#include <chrono>
#include <memory>
#include <stop_token>

#include "platform/src/system/error.h"
#include "platform/src/system/left_out.h"
#include "platform/src/system/path.h"

namespace nimbrale::platform {

/// The system's notifications for one tree: what `Watcher` is built on. One thread opens it, uses
/// it and destroys it.
class ChangeSource {
 public:
  /// From the least to the most serious.
  enum class News { None, Changed, EventsLost, Died };

  /// No change made after the return is missed, save those in `left_out`, which are never news.
  static SystemResult<std::unique_ptr<ChangeSource>> open(const Path& root, LeftOut left_out = {});

  virtual ~ChangeSource() = default;

  /// Returns early for news or for a stop.
  News wait(std::chrono::milliseconds limit, const std::stop_token& stop);

  /// Whether the root's path still leads to the directory that is watched. No notification tells
  /// when it, or a directory above it, is moved.
  [[nodiscard]] virtual bool root_is_in_place() const = 0;

 protected:
  /// As `wait`, but may also return early without news, when all that it saw was left out.
  virtual News wait_once(std::chrono::milliseconds limit, const std::stop_token& stop) = 0;
};

}  // namespace nimbrale::platform

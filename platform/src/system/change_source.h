#pragma once

#include <chrono>
#include <memory>
#include <optional>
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

  /// What the system says of the volume that holds the root. Only Windows tells, and only a
  /// program that receives device notices.
  enum class VolumeNotice { RemovalRequested, RemovalFailed, Removed };

  /// No change made after the return is missed, save those in `left_out`, which are never news.
  static SystemResult<std::unique_ptr<ChangeSource>> open(const Path& root, LeftOut left_out = {});

  virtual ~ChangeSource() = default;

  /// Returns early for news or for a stop.
  News wait(std::chrono::milliseconds limit, const std::stop_token& stop);

  /// Whether the root's path still leads to the directory that is watched. No notification tells
  /// when it, or a directory above it, is moved.
  [[nodiscard]] virtual bool root_is_in_place() const = 0;

  /// The latest notice since the last call. `wait` returns early when one comes.
  [[nodiscard]] virtual std::optional<VolumeNotice> take_volume_notice() { return std::nullopt; }

  /// Closes what holds the volume, once its removal is requested: the system waits for that before
  /// it lets the volume go. Until `reopen`, `wait` sees nothing but notices and the stop.
  virtual void release() {}

  /// After a removal that failed.
  virtual SystemResult<void> reopen() { return {}; }

 protected:
  /// As `wait`, but may also return early without news, when all that it saw was left out.
  virtual News wait_once(std::chrono::milliseconds limit, const std::stop_token& stop) = 0;

  [[nodiscard]] virtual bool has_volume_notice() const { return false; }
};

}  // namespace nimbrale::platform

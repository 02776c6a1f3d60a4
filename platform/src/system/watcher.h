#pragma once

#include <functional>
#include <memory>

#include "platform/src/system/error.h"
#include "platform/src/system/path.h"

namespace nimbrale::platform {

/// Tells that something changed below a root, not what. Merely reading a file is no change.
/// Its methods are for one thread at a time.
class Watcher {
 public:
  /// Called on a thread of the watcher, one call at a time, with the root exactly as given to
  /// `watch`, or with an empty path when events were lost or a watch died, so that anything may
  /// have changed.
  using Handler = std::function<void(const Path& root)>;

  /// The handler is not called any more once the watcher is destroyed.
  virtual ~Watcher() = default;

  /// Recursive, including directories that appear later.
  virtual SystemResult<void> watch(const Path& root) = 0;
  virtual void unwatch(const Path& root) = 0;

  /// False once the watch has died (disk unplugged, root deleted or moved); `watch` sets it up
  /// anew. While the system removes the root's disk, the watch lets go of it and stays, so that
  /// nothing opens the root again before the outcome.
  [[nodiscard]] virtual bool is_watching(const Path& root) const = 0;
};

/// A change in `left_out`, or in what lies in it, wakes nobody wherever the folder lies below a
/// root.
SystemResult<std::unique_ptr<Watcher>> create_watcher(Watcher::Handler handler, Path left_out = {});

}  // namespace nimbrale::platform

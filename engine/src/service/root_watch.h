#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/src/guarded.h"
#include "engine/src/index/rows.h"
#include "platform/src/system/watcher.h"

namespace nimbrale {

/// Keeps the roots of the protected folders watched. It remembers which roots changed, not what
/// changed in them, so a storm of changes during a long pass costs no memory.
class RootWatch {
 public:
  /// When the system offers no watcher, says so in the log and never sees a change. What changes
  /// in `own_folder` is no change of a root that holds it.
  explicit RootWatch(const platform::Path& own_folder);

  /// Watches these folders and no others. Gives those whose watch begins now: they may have
  /// changed unseen.
  std::vector<FolderId> follow(const std::vector<Folder>& folders);

  /// Those of `folders` that changed since the last call.
  std::vector<FolderId> take_changed(const std::vector<Folder>& folders);

  /// Whether a root has changed since the last `take_changed`.
  [[nodiscard]] bool has_changes() const { return !changed_.access()->empty(); }

 private:
  using Roots = std::set<std::string>;

  void drop_unwanted_and_dead(const std::vector<Folder>& folders);

  Guarded<Roots> changed_;
  Roots watched_roots_;
  std::unique_ptr<platform::Watcher> watcher_;
};

}  // namespace nimbrale

#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/src/system/path.h"

namespace nimbrale::platform {

/// A folder that a walk or a watch of a tree leaves out, with all that lies in it. Names are
/// compared as the system compares them, so no other spelling of the folder slips through.
class LeftOut {
 public:
  /// Leaves nothing out.
  LeftOut() = default;

  /// `folder`, when it lies below `root`. Both are first resolved on the disk, so that a link or
  /// a short name on the way to either is no way around.
  LeftOut(const Path& root, const Path& folder);

  /// Whether the item that `names` lead to from the root is the folder or lies in it.
  [[nodiscard]] bool covers(std::span<const std::string_view> names) const;

  /// The same for a path that begins with the root, as it was given.
  [[nodiscard]] bool covers(const Path& path) const;

  [[nodiscard]] bool empty() const { return names_.empty(); }

 private:
  Path root_;
  std::vector<std::string> names_;  ///< From the root down to the folder; none when there is none.
};

}  // namespace nimbrale::platform

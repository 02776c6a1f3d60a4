#include "platform/src/system/left_out.h"

#include <algorithm>

#include "platform/src/system/file_system.h"
#include "platform/src/system/path_syntax.h"

namespace nimbrale::platform {

LeftOut::LeftOut(const Path& root, const Path& folder) : root_(root) {
  if (folder.empty()) return;
  const Path real_root = canonical_path(root).value_or(root);
  const Path real_folder = canonical_path(folder).value_or(folder);
  if (const auto names = real_folder.below_for_system(real_root)) {
    names_.assign(names->begin(), names->end());
  }
}

bool LeftOut::covers(std::span<const std::string_view> names) const {
  return !empty() && names.size() >= names_.size() &&
         std::equal(names_.begin(), names_.end(), names.begin(), path_syntax::same_name);
}

bool LeftOut::covers(const Path& path) const {
  if (empty()) return false;
  const auto names = path.below_for_system(root_);
  return names && covers(*names);
}

}  // namespace nimbrale::platform

#include "engine/src/sync/unrestored.h"

#include <string>

namespace nimbrale {

bool Unrestored::protects(std::string_view rel) const {
  if (rel_is_within_any(rel, items_)) return true;
  const std::string below = std::string(rel) + "/";
  const auto next = items_.lower_bound(below);
  return next != items_.end() && next->starts_with(below);
}

}  // namespace nimbrale

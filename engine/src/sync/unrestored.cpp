/*
 * Answers, by path, whether deleting it would touch an unrestored item, and which items contain
 * it.
 */
#include "engine/src/sync/unrestored.h"

#include <string>

namespace nimbrale {

bool Unrestored::protects(std::string_view rel) const {
  if (rel_is_within_any(rel, items_)) return true;
  // With the slash, "docs" finds "docs/a" but not its sibling "docs-old".
  const std::string below = std::string(rel) + "/";
  const auto next = items_.lower_bound(below);
  return next != items_.end() && next->starts_with(below);
}

std::vector<std::string_view> Unrestored::items_holding(std::string_view rel) const {
  // Nearest item first; the views point into items_.
  std::vector<std::string_view> holding;
  if (items_.empty()) return holding;
  for (;; rel = remote_parent(rel)) {
    if (const auto found = items_.find(rel); found != items_.end()) holding.push_back(*found);
    if (rel.empty()) return holding;
  }
}

}  // namespace nimbrale

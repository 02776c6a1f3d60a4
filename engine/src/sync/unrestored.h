#pragma once

#include <string_view>
#include <vector>

#include "engine/src/paths.h"

namespace nimbrale {

/// What a restore into the folder set out to bring back and has not yet. Until it comes back, or a
/// later restore no longer finds it on the server, its copy is all that the user has.
class Unrestored {
 public:
  Unrestored() = default;
  explicit Unrestored(RelSet items) : items_(std::move(items)) {}

  /// Whether deleting `rel` on the server would take such an item along.
  [[nodiscard]] bool protects(std::string_view rel) const;

  /// The items that `rel` is, or lies below.
  [[nodiscard]] std::vector<std::string_view> items_holding(std::string_view rel) const;

  [[nodiscard]] const RelSet& items() const { return items_; }

 private:
  RelSet items_;
};

}  // namespace nimbrale

#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include "devserver/src/store/file_tree.h"

namespace nimbrale::devserver {

class TrashBin {
 public:
  struct Item {
    std::string location;
    std::int64_t deleted_at = 0;
    std::unique_ptr<Node> node;
  };
  /// By "<name>.d<deletion time>".
  using Items = std::map<std::string, Item, std::less<>>;

  [[nodiscard]] const Items& items() const { return items_; }

  /// Takes what stands at `path` out of the tree.
  Outcome<void> take(FileTree& files, const std::string& path, std::int64_t now);

  /// Puts an item back, under another name when its own is taken.
  Outcome<void> restore(FileTree& files, std::string_view name);

 private:
  Items items_;
  std::unordered_map<std::string, std::int64_t> latest_deletion_by_name_;
};

}  // namespace nimbrale::devserver

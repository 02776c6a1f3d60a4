#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "base/src/guarded.h"
#include "core/src/backend/context.h"
#include "engine/src/index/index.h"

namespace nimbrale {

/// What the index says of each protected folder, through a connection of its own so that no folder
/// request delays it. It is asked for every second or two and a folder may hold a million files:
/// they are counted again only once the index has changed.
class FolderCards {
 public:
  explicit FolderCards(BackendContext& context) : context_(context) {}

  /// What cannot be read is left out, and tried again at the next call.
  std::vector<FolderView> folder_views(const Live& live);

  /// The index is not opened again before `meanwhile` has returned.
  void close(const std::function<void()>& meanwhile);

 private:
  struct Reading {
    std::optional<Index> index;
    std::vector<FolderView> cards;
    std::optional<std::int64_t> version;  ///< Of the index, when `cards` were read whole from it.
  };

  std::vector<FolderView> indexed_cards();
  TextResult<void> ensure_open(std::optional<Index>& index) const;

  BackendContext& context_;
  Guarded<Reading> reading_;
};

}  // namespace nimbrale

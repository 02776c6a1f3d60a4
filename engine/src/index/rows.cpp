/*
 * Turns folder states into text and back by position in one table, so enumeration and table must
 * keep the same order.
 */
#include "engine/src/index/rows.h"

#include <algorithm>

namespace nimbrale {

std::string_view folder_state_text(FolderState state) {
  return kFolderStateTexts.at(static_cast<std::size_t>(state));
}

FolderState folder_state_from_text(std::string_view text) {
  const auto* found = std::ranges::find(kFolderStateTexts, text);
  if (found == kFolderStateTexts.end()) return FolderState::New;
  return static_cast<FolderState>(found - kFolderStateTexts.begin());
}

}  // namespace nimbrale

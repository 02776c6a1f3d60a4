#pragma once

#include <string>
#include <vector>

#include "platform/src/desktop/explorer.h"

// "Nimbrale" in the Explorer's navigation pane: a folder with a shortcut to each protected folder.
namespace nimbrale {

struct ExplorerItem {
  std::string name;
  platform::Path local_path;

  friend bool operator==(const ExplorerItem&, const ExplorerItem&) = default;
};

/// Writes everything anew, which also mends an entry that was damaged from outside.
TextResult<void> sync_explorer_entry(platform::Explorer& explorer, const platform::Path& data_dir,
                                     const std::vector<ExplorerItem>& items);

/// Whatever else the user has put among the shortcuts stays.
void remove_explorer_entry(platform::Explorer& explorer, const platform::Path& data_dir);

}  // namespace nimbrale

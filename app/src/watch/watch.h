#pragma once

#include <optional>
#include <stop_token>
#include <vector>

#include "app/src/explorer/entry.h"
#include "app/src/shell.h"
#include "app/src/watch/notices.h"

namespace nimbrale {

/// Keeps the Explorer entry, the tray icon and the notifications in step with the state. Each is
/// touched only when what it shows has changed.
class Watch {
 public:
  /// `explorer` may be null.
  Watch(const Shell& shell, platform::Tray& tray, platform::Explorer* explorer);

  /// Reads the state every two seconds.
  void run(Clock& clock, const std::stop_token& stop);

  void follow(const UiState& state);

 private:
  void update_explorer_entry(const std::vector<FolderView>& folders);
  void withdraw_explorer_entry();
  void update_tray(const Overall& overall);

  const Shell& shell_;
  platform::Tray& tray_;
  platform::Explorer* explorer_;
  Notices notices_;

  std::optional<Overall> last_overall_;
  std::optional<std::vector<ExplorerItem>> last_items_;
  bool first_cycle_ = true;
};

}  // namespace nimbrale

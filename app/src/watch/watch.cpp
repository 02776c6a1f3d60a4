#include "app/src/watch/watch.h"

#include <chrono>

#include "app/src/configuration.h"
#include "app/src/tray.h"

namespace nimbrale {
namespace {

constexpr std::chrono::seconds kPeriod{2};

}  // namespace

Watch::Watch(const Shell& shell, platform::Tray& tray, platform::Explorer* explorer)
    : shell_(shell), tray_(tray), explorer_(explorer), notices_(shell.app.kind) {}

void Watch::run(Clock& clock, const std::stop_token& stop) {
  while (!stop.stop_requested()) {
    follow(shell_.app.state());
    clock.sleep_for(kPeriod, stop);
  }
}

void Watch::follow(const UiState& state) {
  if (shell_.app.kind == Kind::Poste) {
    if (state.connected && explorer_ != nullptr) update_explorer_entry(state.folders);
    // The first cycle clears what an earlier run may have left.
    if (!state.connected && (connected_ || first_cycle_)) withdraw_from_the_shell();
    connected_ = state.connected;
  }
  update_tray(state.overall);
  for (const DesktopNotice& notice : notices_.raised_by(state)) notify(shell_, notice);
  first_cycle_ = false;
}

void Watch::update_explorer_entry(const std::vector<FolderView>& folders) {
  std::vector<ExplorerItem> items;
  items.reserve(folders.size());
  for (const FolderView& folder : folders) items.push_back({folder.name, folder.local_path});
  if (items == last_items_) return;

  if (const auto made = sync_explorer_entry(*explorer_, shell_.app.data_dir, items); !made) {
    kShellLog.warn("Explorateur : {}", made.error());
  }
  // After a failure too, which would otherwise come back, and be logged, at every cycle.
  last_items_ = std::move(items);
}

// A PC that was logged out keeps neither the Explorer entry nor the start with the session, which
// would otherwise outlive the program's folder.
void Watch::withdraw_from_the_shell() {
  if (explorer_ != nullptr) remove_explorer_entry(*explorer_, shell_.app.data_dir);
  last_items_.reset();
  if (const auto removed = shell_.autostart.set_enabled(false); !removed) {
    kShellLog.warn("démarrage automatique non retiré : {}", removed.error().text());
  }
}

void Watch::update_tray(const Overall& overall) {
  if (overall == last_overall_) return;
  show_overall(tray_, overall);
  last_overall_ = overall;
}

}  // namespace nimbrale

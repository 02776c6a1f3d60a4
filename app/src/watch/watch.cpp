/*
 * Polls the state and passes on what has changed to the Explorer entry, the tray and the notices.
 * `run` is the loop, and `follow` does one cycle by comparing the given state with the values kept
 * from earlier ones. Those values have no lock, so one thread must make the calls.
 */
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
    // Given the token too, so that a stop can cut the wait short.
    clock.sleep_for(kPeriod, stop);
  }
}

void Watch::follow(const UiState& state) {
  if (explorer_ != nullptr && shell_.app.kind == Kind::Poste) {
    state.connected ? update_explorer_entry(state.folders) : withdraw_explorer_entry();
  }
  update_tray(state.overall);
  for (const DesktopNotice& notice : notices_.raised_by(state)) notify(shell_, notice);
  // Cleared last, since `withdraw_explorer_entry` reads it during the cycle.
  first_cycle_ = false;
}

void Watch::update_explorer_entry(const std::vector<FolderView>& folders) {
  std::vector<ExplorerItem> items;
  items.reserve(folders.size());
  for (const FolderView& folder : folders) items.push_back({folder.name, folder.local_path});
  // An empty optional equals no list, not even an empty one, so the first connected cycle goes on
  // to the sync.
  if (items == last_items_) return;

  if (const auto made = sync_explorer_entry(*explorer_, shell_.app.data_dir, items); !made) {
    kShellLog.warn("Explorateur : {}", made.error());
  }
  // After a failure too, which would otherwise come back, and be logged, at every cycle.
  last_items_ = std::move(items);
}

// The first cycle clears what an earlier run may have left.
void Watch::withdraw_explorer_entry() {
  if (last_items_ || first_cycle_) remove_explorer_entry(*explorer_, shell_.app.data_dir);
  // Makes the next connected cycle write the entry again, even for the same folders.
  last_items_.reset();
}

void Watch::update_tray(const Overall& overall) {
  if (overall == last_overall_) return;
  show_overall(tray_, overall);
  last_overall_ = overall;
}

}  // namespace nimbrale

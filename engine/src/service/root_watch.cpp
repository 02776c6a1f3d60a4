/*
 * Collects the watcher's callbacks into `changed_`, a guarded set of root paths, which
 * `take_changed` empties and turns into folder ids. `follow` brings the set of watched roots in
 * line with the folders given, and has to be called again for a new folder, a dead watch or a
 * failed one to be taken up.
 */
#include "engine/src/service/root_watch.h"

#include <algorithm>

#include "engine/src/service/service_log.h"

namespace nimbrale {

RootWatch::RootWatch(const platform::Path& own_folder) {
  // The callback holds `this`, so the object must stay where it is. `watcher_`, declared last, is
  // destroyed before the set it writes to.
  auto watcher = platform::create_watcher(
      [this](const platform::Path& root) { changed_.access()->insert(root.bytes()); }, own_folder);
  if (watcher) {
    watcher_ = std::move(*watcher);
  } else {
    kServiceLog.error("surveillance indisponible, passes périodiques seulement : {}",
                      watcher.error().text());
  }
}

std::vector<FolderId> RootWatch::follow(const std::vector<Folder>& folders) {
  std::vector<FolderId> begun;
  if (!watcher_) return begun;
  // Goes first, so that a dead watch is begun again below and its folder reported.
  drop_unwanted_and_dead(folders);
  for (const Folder& folder : folders) {
    if (watched_roots_.contains(folder.local_path.bytes())) continue;
    if (const auto watching = watcher_->watch(folder.local_path)) {
      watched_roots_.insert(folder.local_path.bytes());
      begun.push_back(folder.id);
    } else {
      kServiceLog.warn("surveillance de {} impossible : {}", folder.local_path.display(),
                       watching.error().text());
    }
  }
  return begun;
}

void RootWatch::drop_unwanted_and_dead(const std::vector<Folder>& folders) {
  std::erase_if(watched_roots_, [&](const std::string& bytes) {
    const platform::Path root(bytes);
    const bool wanted = std::ranges::find(folders, root, &Folder::local_path) != folders.end();
    if (wanted && watcher_->is_watching(root)) return false;
    watcher_->unwatch(root);
    return true;
  });
}

std::vector<FolderId> RootWatch::take_changed(const std::vector<Folder>& folders) {
  // Swapped in one step: a change that comes later waits for the next call.
  const Roots roots = changed_.exchange({});
  const bool events_were_lost = roots.contains("");
  std::vector<FolderId> changed;
  for (const Folder& folder : folders) {
    if (events_were_lost || roots.contains(folder.local_path.bytes())) changed.push_back(folder.id);
  }
  return changed;
}

}  // namespace nimbrale

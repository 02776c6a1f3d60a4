#pragma once

#include <functional>
#include <stop_token>
#include <string>
#include <string_view>

#include "engine/src/engine.h"
#include "engine/src/paths.h"
#include "engine/src/sync/activity.h"

namespace nimbrale {

/// One pass over one folder: what its steps share.
struct PassContext {
  Engine& engine;
  Folder folder;
  std::stop_token stop;
  ActivityObserver on_activity;

  /// True once a restore into the folder has begun since the pass started, even one that is over:
  /// from then on the pass must delete nothing.
  std::function<bool()> restore_begun = [] { return false; };

  [[nodiscard]] std::string remote_path(std::string_view rel) const {
    return join_rel(folder.remote_path, rel);
  }

  /// Before each piece of work: `Cancelled` after a stop request or the folder's removal.
  [[nodiscard]] EngineResult<void> checkpoint() const {
    if (stop.stop_requested()) return fail(EngineError::Cancelled{});
    return engine.index.check_protected(folder);
  }

  /// Before each deletion on the server. A restore that has begun stops the pass as a stop request
  /// does: the files that it has yet to bring back would be taken for deleted.
  [[nodiscard]] EngineResult<void> checkpoint_before_deletion() const {
    if (restore_begun()) return fail(EngineError::Cancelled{});
    return checkpoint();
  }

  /// Every write of a pass goes through here, so that none lands under another folder:
  /// `pass.record(&Index::put_entry, rel, entry)`.
  template <class Operation, class... Args>
  [[nodiscard]] EngineResult<void> record(Operation operation, const Args&... args) const {
    return engine.index.write_under(folder,
                                    [&] { return (engine.index.*operation)(folder.id, args...); });
  }

  void report(Activity::Action action, std::string_view rel, std::uint64_t done = 0,
              std::uint64_t total = 0) const {
    on_activity({action, folder.id, std::string(rel), done, total});
  }
};

}  // namespace nimbrale

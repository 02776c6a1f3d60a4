#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <stop_token>

#include "base/src/guarded.h"
#include "engine/src/index/rows.h"

namespace nimbrale {

/// What other threads may ask of a running engine. One serves one run: a stop is final.
class EngineControl {
 public:
  void stop() { stop_.request_stop(); }

  /// Has the folder list reloaded and every folder run at the next tick.
  void wake() { wake_ = true; }

  /// Lets the folder's next sync pass carry out the deletions that were held back, if they are
  /// still those that the user was shown. A later answer replaces an earlier one.
  void confirm_deletions(FolderId folder, DeletionAnswer answer) {
    confirm_.access()->insert_or_assign(folder, answer);
    wake();
  }

  /// While a restore writes into the folder, no pass of it deletes anything on the server: what
  /// the restore has yet to bring back would look deleted.
  void begin_restore(FolderId folder) {
    const auto restores = restores_.access();
    restores->running.insert(folder);
    ++restores->begun[folder];
  }

  /// Has the folder's pass run at once, so that it sees all that came back.
  void end_restore(FolderId folder) {
    if (const auto restores = restores_.access(); restores->running.contains(folder)) {
      restores->running.erase(restores->running.find(folder));
    }
    wake();
  }

  [[nodiscard]] bool is_restoring(FolderId folder) const {
    return restores_.access()->running.contains(folder);
  }

  /// How many restores into the folder have begun in this run, over or not. A pass that has seen
  /// it change deletes nothing: a restore that began after the pass looked at the disk may have
  /// written since what the pass took for missing.
  [[nodiscard]] std::uint64_t restores_begun(FolderId folder) const {
    const auto restores = restores_.access();
    const auto found = restores->begun.find(folder);
    return found == restores->begun.end() ? 0 : found->second;
  }

  [[nodiscard]] std::stop_token stop_token() const { return stop_.get_token(); }
  bool take_wake() { return wake_.exchange(false); }
  /// The folder's confirmation, which is spent whatever the pass makes of it.
  std::optional<DeletionAnswer> take_confirmation(FolderId folder) {
    const auto confirm = confirm_.access();
    const auto found = confirm->find(folder);
    if (found == confirm->end()) return std::nullopt;
    const DeletionAnswer answer = found->second;
    confirm->erase(found);
    return answer;
  }

 private:
  struct Restores {
    std::multiset<FolderId> running;
    std::map<FolderId, std::uint64_t> begun;
  };

  Guarded<std::map<FolderId, DeletionAnswer>> confirm_;
  Guarded<Restores> restores_;
  std::stop_source stop_;
  std::atomic<bool> wake_ = false;
};

}  // namespace nimbrale

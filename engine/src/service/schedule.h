#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <optional>

#include "base/src/clock.h"
#include "engine/src/index/rows.h"

namespace nimbrale {

/// When each folder's next pass is due. A folder that it has not met yet is due at once.
class Schedule {
 public:
  using Instant = Clock::Instant;
  enum class Due { No, Changes, Timer };

  /// Changes that keep coming count all the same once `longest_wait` has gone by since the first
  /// of them, or a folder that is always being written to would never be sent.
  Schedule(std::chrono::seconds debounce, std::chrono::seconds longest_wait,
           std::chrono::seconds pass_interval)
      : debounce_(debounce), longest_wait_(longest_wait), pass_interval_(pass_interval) {}

  /// Changes count once they have settled, and not while the folder backs off.
  [[nodiscard]] Due due(FolderId folder, Instant now) const;

  void make_due(FolderId folder);

  /// As `make_due`, and the folder's failures are forgotten.
  void wake(FolderId folder);
  void note_change(FolderId folder, Instant now);
  void note_start(FolderId folder);
  void note_success(FolderId folder, Instant now);

  /// Gives how long the folder now backs off.
  std::chrono::seconds note_failure(FolderId folder, Instant now);

  /// Keeps the folder's timed pass from coming before `instant`.
  void postpone(FolderId folder, Instant instant);

  /// As the server asks: no pass of the folder before `instant`, and its timed pass then, without
  /// counting a failure. `wake` lets go of it.
  void hold_until(FolderId folder, Instant instant);

 private:
  struct Slot {
    Instant next_due = Instant::min();
    std::optional<Instant> first_event;  ///< Of those that no pass has seen.
    std::optional<Instant> last_event;
    std::optional<Instant> held_until;
    std::size_t failures = 0;
  };

  std::chrono::seconds debounce_;
  std::chrono::seconds longest_wait_;
  std::chrono::seconds pass_interval_;
  std::map<FolderId, Slot> slots_;
};

}  // namespace nimbrale

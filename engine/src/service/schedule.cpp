/*
 * Keeps one slot of times and failures per folder, from which `due` answers without changing
 * anything. The `note_` methods record what happened, and the others move the next timed pass.
 */
#include "engine/src/service/schedule.h"

#include <algorithm>
#include <array>

namespace nimbrale {
namespace {

using namespace std::chrono_literals;

constexpr std::array kRetryDelays{60s, 300s, 900s, 1800s, 3600s};

}  // namespace

Schedule::Due Schedule::due(FolderId folder, Instant now) const {
  const auto found = slots_.find(folder);
  if (found == slots_.end() || now >= found->second.next_due) return Due::Timer;
  const Slot& slot = found->second;
  if (slot.held_until && now < *slot.held_until) return Due::No;
  // With a debounce of 5 s and a longest wait of 30 s, writes every 4 s never settle, yet count 30
  // s after the first. Both events are set and cleared together, so `first_event` is there
  // whenever `last_event` is.
  const bool settled = slot.last_event && (now - *slot.last_event >= debounce_ ||
                                           now - *slot.first_event >= longest_wait_);
  return settled && slot.failures == 0 ? Due::Changes : Due::No;
}

void Schedule::make_due(FolderId folder) { slots_[folder].next_due = Instant::min(); }

void Schedule::wake(FolderId folder) {
  make_due(folder);
  slots_[folder].failures = 0;
  slots_[folder].held_until.reset();
}

void Schedule::note_change(FolderId folder, Instant now) {
  Slot& slot = slots_[folder];
  if (!slot.first_event) slot.first_event = now;
  slot.last_event = now;
}

// Cleared at the start and not at success: a change noted during the pass is left for the next
// one.
void Schedule::note_start(FolderId folder) {
  Slot& slot = slots_[folder];
  slot.first_event.reset();
  slot.last_event.reset();
}

void Schedule::note_success(FolderId folder, Instant now) {
  Slot& slot = slots_[folder];
  slot.failures = 0;
  slot.next_due = now + pass_interval_;
}

std::chrono::seconds Schedule::note_failure(FolderId folder, Instant now) {
  Slot& slot = slots_[folder];
  // The count is read before it grows: the first failure waits 60 s, the second 300 s, the fifth
  // and later 3600 s.
  const auto delay = kRetryDelays.at(std::min(slot.failures++, kRetryDelays.size() - 1));
  slot.next_due = now + delay;
  return delay;
}

void Schedule::hold_until(FolderId folder, Instant instant) {
  Slot& slot = slots_[folder];
  slot.held_until = instant;
  slot.next_due = instant;
}

void Schedule::postpone(FolderId folder, Instant instant) {
  Slot& slot = slots_[folder];
  slot.next_due = std::max(slot.next_due, instant);
}

}  // namespace nimbrale

/*
 * Checks the account's access, then offers a freshly built state for reporting, with two seconds
 * between rounds, until the workers are asked to stop.
 */
#include "core/src/backend/watchdog.h"

#include "core/src/backend/state_view.h"

namespace nimbrale {

void watchdog_loop(BackendParts& parts) {
  constexpr std::chrono::seconds kCycle{2};
  const std::stop_token stop = parts.context.workers.stop_token();
  while (!stop.stop_requested()) {
    parts.check.check_access();
    parts.report.report_status(build_state(parts));
    parts.context.clock.sleep_for(kCycle, stop);
  }
}

}  // namespace nimbrale

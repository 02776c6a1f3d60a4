/*
 * Runs the host in one of two ways, both of which block the calling thread. Under the service
 * control manager, the control callback and the service body share one stop state: a stop or
 * shutdown control requests the stop, the body's wait ends, and the host is then stopped. In a
 * console nobody requests a stop, so the wait has no end.
 */
#include "service/src/lifecycle.h"

#include "base/src/clock.h"
#include "service/src/names.h"

namespace nimbrale::service {
namespace {

using platform::ServiceControl;
using platform::ServiceState;

constexpr std::chrono::seconds kWaitHint{30};

// Any code but 0 makes the manager apply the recovery settings, and so try again.
constexpr std::uint32_t kStartFailed = 1;

platform::ServiceStatus status(ServiceState state, std::uint32_t exit_code = 0) {
  return {.state = state,
          .accepts_stop = state == ServiceState::Running,
          .exit_code = exit_code,
          .wait_hint = kWaitHint};
}

void wait_for(const std::stop_token& stop) {
  while (!stop.stop_requested()) system_clock().sleep_for(std::chrono::hours(1), stop);
}

}  // namespace

TextResult<void> run_dispatcher() {
  std::stop_source stop;
  // Copies of a stop source share one state, so both lambdas act on the same stop although each
  // holds its own copy.
  const auto ran = platform::run_service_dispatcher(
      {.name = std::string(kServiceName),
       .main = [stop](const auto& report) { service_main({}, report, stop.get_token()); },
       .handle_control =
           [stop](auto control) mutable { return handle_service_control(control, stop); }});
  if (ran) return {};
  return fail(fmt::format("à lancer par Windows (services.msc) ou avec « run » : {}",
                          manager_error(ran.error())));
}

TextResult<void> run_in_console() {
  const Host host = TRY(start_host());
  // A default token has no stop state, so its `stop_requested()` stays false and the loop does not
  // end.
  wait_for({});
  return {};
}

void service_main(const HostSteps& steps, const platform::StatusReporter& report,
                  const std::stop_token& stop) {
  report(status(ServiceState::StartPending));
  const auto host = steps.start();
  if (!host) {
    kWindowsLog.error("démarrage impossible : {}", host.error());
    // There is no host to stop here, so `steps.stop` is not called.
    report(status(ServiceState::Stopped, kStartFailed));
    return;
  }
  report(status(ServiceState::Running));
  wait_for(stop);
  report(status(ServiceState::StopPending));
  steps.stop(*host);
  report(status(ServiceState::Stopped));
}

bool handle_service_control(ServiceControl control, std::stop_source& stop) {
  if (control == ServiceControl::Stop || control == ServiceControl::Shutdown) stop.request_stop();
  return control != ServiceControl::Other;
}

}  // namespace nimbrale::service

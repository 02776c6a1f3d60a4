/*
 * Runs service_main with host steps made up by the test and gathers those steps and the reported
 * statuses in one list of texts, so that a single comparison checks their order. One test asks for
 * the stop from a second thread, another makes the start fail and reads the log, and the last goes
 * through the controls one by one without a running service.
 */
#include "service/src/lifecycle.h"

#include <fmt/core.h>
#include <gmock/gmock.h>

#include <array>
#include <thread>

#include "base/src/guarded.h"
#include "tests/support/expect.h"
#include "tests/support/log_capture.h"

namespace nimbrale::service {
namespace {

using platform::ServiceControl;
using testing::ElementsAre;

class Lifecycle : public testing::Test {
 protected:
  void run(const TextResult<Host>& started) {
    const HostSteps steps{.start =
                              [&] {
                                note("start");
                                return started;
                              },
                          .stop = [&](const Host&) { note("stop"); }};
    service_main(
        steps, [&](const auto& status) { note_status(status); }, stop.get_token());
  }

  void note(const std::string& event) { events.access()->push_back(event); }

  void note_status(const platform::ServiceStatus& status) {
    // Indexed by the number of the state, so the order must follow that of the enumerators; at()
    // throws for a number past the end. State 3 with exit code 0 that accepts a stop reads
    // "RUNNING 0 stoppable".
    constexpr std::array kStates{"STOPPED", "START_PENDING", "STOP_PENDING", "RUNNING"};
    EXPECT_EQ(status.wait_hint, std::chrono::seconds(30));
    note(fmt::format("{} {}{}", kStates.at(static_cast<std::size_t>(status.state)),
                     status.exit_code, status.accepts_stop ? " stoppable" : ""));
  }

  std::stop_source stop;
  // Guarded because the test's own thread and the manager thread both add to it.
  Guarded<std::vector<std::string>> events;
};

TEST_F(Lifecycle, RunsUntilAskedThenStopsOnce) {
  const std::jthread manager([&] {
    // Waits for the pending start, the start step and the running status, so that "asked" can only
    // come fourth.
    EXPECT_TRUE(eventually([&] { return events.access()->size() >= 3; }));
    note("asked");
    handle_service_control(ServiceControl::Stop, stop);
    handle_service_control(ServiceControl::Shutdown, stop);
  });
  run(Host{});
  EXPECT_THAT(events.copy(), ElementsAre("START_PENDING 0", "start", "RUNNING 0 stoppable", "asked",
                                         "STOP_PENDING 0", "stop", "STOPPED 0"));
}

TEST_F(Lifecycle, AFailedStartIsLoggedAndReportedForRecovery) {
  const LogCapture log;
  run(fail("canal local : refusé"));
  EXPECT_THAT(events.copy(), ElementsAre("START_PENDING 0", "start", "STOPPED 1"));
  EXPECT_THAT(log.lines(), ElementsAre("ERROR nimbrale_service::win: démarrage impossible : "
                                       "canal local : refusé"));
}

TEST(ServiceControls, OnlyStopAndShutdownEndTheService) {
  struct Case {
    ServiceControl control;
    bool supported;
    bool stops;
  };
  for (const Case& expected :
       {Case{ServiceControl::Stop, true, true}, Case{ServiceControl::Shutdown, true, true},
        Case{ServiceControl::Interrogate, true, false},
        Case{ServiceControl::Other, false, false}}) {
    SCOPED_TRACE(static_cast<int>(expected.control));
    std::stop_source stop;
    EXPECT_EQ(handle_service_control(expected.control, stop), expected.supported);
    EXPECT_EQ(stop.stop_requested(), expected.stops);
  }
}

}  // namespace
}  // namespace nimbrale::service

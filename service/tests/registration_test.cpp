/*
 * Drives install_service and uninstall_service with a scripted manager that records each call and
 * refuses those that a test names. The manager is itself a Script and lends it to the services it
 * opens or creates, so one list shows the calls to both in order. The states come from a prepared
 * sequence and the sleeps from a test clock, which lets the tests check the polling as well as the
 * messages.
 */
#include "service/src/registration.h"

#include <fmt/format.h>
#include <gmock/gmock.h>

#include <set>

#include "tests/support/expect.h"
#include "tests/support/test_clock.h"

// The refusals and delays that a real manager cannot be made to show. The scenarios in tests/ use
// the real one.
namespace nimbrale::service {
namespace {

using namespace std::chrono_literals;
using platform::ServiceState;
using platform::SystemError;
using platform::SystemResult;
using testing::Contains;
using testing::ElementsAre;
using testing::Not;

struct Script {
  // When false, open() answers NotFound, unless "open" is among the refused calls: that refusal
  // comes first.
  bool exists = true;
  std::vector<ServiceState> states{ServiceState::Stopped};  ///< The last one stays.
  // Holds bare names, without the details that calls adds: "recover" refuses the call recorded as
  // "recover 86400s 60000 60000 60000".
  std::set<std::string> refused;
  SystemError refusal{SystemError::Kind::PermissionDenied, 5, "Accès refusé."};
  std::vector<std::string> calls;

  // Records the call before it looks for a refusal, so the expected lists include the calls that
  // failed.
  SystemResult<void> call(const std::string& name, const std::string& details = "") {
    calls.push_back(name + details);
    if (refused.contains(name)) return fail(refusal);
    return {};
  }
};

class ScriptedService final : public platform::RegisteredService {
 public:
  explicit ScriptedService(Script& script) : script_(script) {}

  SystemResult<void> set_description(std::string_view) override { return script_.call("describe"); }
  SystemResult<void> enable_delayed_start() override { return script_.call("delay"); }
  SystemResult<void> set_recovery(const platform::ServiceRecovery& recovery) override {
    // The numbers are the bare counts of the recovery's own duration types, so a change of unit
    // there changes the text that kRecovery must match.
    std::string details = fmt::format(" {}s", recovery.reset_period.count());
    for (const auto delay : recovery.restart_delays) details += fmt::format(" {}", delay.count());
    return script_.call("recover", details);
  }
  SystemResult<void> reconfigure(std::string_view display_name,
                                 const platform::Path& program) override {
    return script_.call("reconfigure", fmt::format(" {} | {}", display_name, program.bytes()));
  }
  SystemResult<void> enable_recovery_after_error_exit() override { return script_.call("flag"); }
  SystemResult<void> start() override { return script_.call("start"); }
  SystemResult<void> stop() override { return script_.call("stop"); }
  SystemResult<void> remove() override { return script_.call("remove"); }

  SystemResult<ServiceState> state() override {
    // A refused read returns here and uses up no state.
    TRY(script_.call("state"));
    const ServiceState state = script_.states.front();
    // Running, StopPending, Stopped answers three reads in that order and then Stopped for good,
    // while a lone Running describes a service that does not stop.
    if (script_.states.size() > 1) script_.states.erase(script_.states.begin());
    return state;
  }

 private:
  // A reference to the manager's own Script, so the manager must outlive the service. With a copy,
  // the calls and the states used up would be lost to the test.
  Script& script_;
};

struct ScriptedManager final : platform::ServiceManager, Script {
  using Opened = SystemResult<std::unique_ptr<platform::RegisteredService>>;

  explicit ScriptedManager(Script script) : Script(std::move(script)) {}

  Opened open(std::string_view) override {
    TRY(call("open"));
    if (!exists) return fail(SystemError{SystemError::Kind::NotFound});
    // Passes the manager as its Script base, by reference.
    return std::make_unique<ScriptedService>(*this);
  }
  Opened create(std::string_view, std::string_view, const platform::Path&) override {
    TRY(call("create"));
    return std::make_unique<ScriptedService>(*this);
  }

  TextResult<void> install() {
    return install_service(*this, platform::Path("neuf/service.exe"), clock);
  }
  TextResult<void> uninstall() { return uninstall_service(*this, clock); }

  TestClock clock;
};

constexpr const char* kRecovery = "recover 86400s 60000 60000 60000";
constexpr const char* kReconfigure = "reconfigure Nimbrale Serveur | neuf/service.exe";
// The advice at the end belongs to a denied permission; the refusal with code 1056 further down is
// reported without it.
const std::string kDenied =
    "IO error in winapi call : Accès refusé. (os error 5) ; lancez la "
    "commande en tant qu'administrateur";

TEST(Install, StartsTheServiceWhateverSettingsAreRefused) {
  // Even with the state unreadable, the start is still attempted, and no stop is sent before it.
  ScriptedManager manager(
      {.exists = false, .refused = {"describe", "delay", "recover", "flag", "state"}});
  must(manager.install());
  EXPECT_THAT(manager.calls, ElementsAre("open", "create", "describe", "delay", kRecovery, "flag",
                                         "state", "start"));
}

TEST(Install, PointsAnExistingServiceAtTheProgramAndStartsItAnew) {
  // Each pair gives the states and the calls that end the list. The running service is read once,
  // told to stop, then read until it is Stopped, and only then started.
  const std::pair<Script, std::vector<std::string>> cases[] = {
      {{.states = {ServiceState::Stopped}}, {"state", "start"}},
      {{.states = {ServiceState::Running, ServiceState::StopPending, ServiceState::Stopped}},
       {"state", "stop", "state", "state", "start"}},
  };
  for (const auto& [script, ending] : cases) {
    ScriptedManager manager(script);
    must(manager.install());
    // The settings are applied before the state is looked at, in the same order for both cases.
    std::vector<std::string> expected{"open", kReconfigure, "describe", "delay", kRecovery, "flag"};
    expected.insert(expected.end(), ending.begin(), ending.end());
    EXPECT_EQ(manager.calls, expected);
  }
}

TEST(Install, ARunningServiceThatDoesNotStopIsLeftAsItWas) {
  // The only state is Running and it stays, so the wait runs to its limit: 60 sleeps of 500 ms
  // make the 30 seconds of the message. The refused stop does not cut it short, and its reason is
  // quoted.
  ScriptedManager manager({.states = {ServiceState::Running}, .refused = {"stop"}});
  EXPECT_EQ(must_fail(manager.install()),
            "le service ne s'est pas arrêté en 30 secondes (arrêt du service : " + kDenied +
                ") : désinstallez-le, puis installez-le de nouveau");
  EXPECT_THAT(manager.calls, Not(Contains("start")));
  EXPECT_EQ(manager.clock.sleeps(), std::vector<Clock::Duration>(60, 500ms));
}

TEST(Install, NamesTheStepThatFailedAndTheSystemsReason) {
  // With both calls refused, the message is the one for the creation, not one about opening the
  // service.
  EXPECT_EQ(must_fail(ScriptedManager({.refused = {"open", "create"}}).install()),
            "création du service : " + kDenied);
  EXPECT_EQ(must_fail(ScriptedManager({.refused = {"reconfigure"}}).install()),
            "modification du service : " + kDenied);
  ScriptedManager already_starting({.refused = {"start"},
                                    .refusal = {SystemError::Kind::Other, 1056,
                                                "An instance of the service is already running."}});
  EXPECT_EQ(must_fail(already_starting.install()),
            "démarrage du service : IO error in winapi call : An instance of the service is "
            "already running. (os error 1056)");
}

TEST(Uninstall, SucceedsWithoutDeletingOnlyWhenThereIsNoService) {
  // NotFound counts as success, since there is nothing to delete. A refused open says nothing
  // about whether the service exists, so it is an error in the loop below.
  must(ScriptedManager({.exists = false}).uninstall());
  for (const char* step : {"open", "remove"}) {
    EXPECT_EQ(must_fail(ScriptedManager({.refused = {step}}).uninstall()),
              "suppression du service : " + kDenied);
  }
}

TEST(Uninstall, WaitsForTheStopAtMostThirtySecondsThenDeletes) {
  ScriptedManager stopping(
      {.states = {ServiceState::Running, ServiceState::StopPending, ServiceState::Stopped}});
  must(stopping.uninstall());
  EXPECT_THAT(stopping.calls, ElementsAre("open", "state", "stop", "state", "state", "remove"));
  // The state is read right after the stop, and the one sleep falls between StopPending and
  // Stopped.
  EXPECT_EQ(stopping.clock.sleeps(), std::vector<Clock::Duration>(1, 500ms));

  // In the second case no read ever succeeds, so the wait treats an unknown state as not stopped.
  // The default Stopped of the Script is never seen.
  const std::pair<Script, std::string> lingering[] = {
      {{.states = {ServiceState::Running}},
       "le service ne s'est pas arrêté en 30 secondes : il sera supprimé dès qu'il s'arrêtera"},
      {{.refused = {"state", "stop"}},
       "le service ne s'est pas arrêté en 30 secondes (arrêt du service : " + kDenied +
           ") : il sera supprimé dès qu'il s'arrêtera"},
  };
  for (const auto& [script, told] : lingering) {
    ScriptedManager manager(script);
    EXPECT_EQ(must_fail(manager.uninstall()), told);
    // The stop is sent once however often the state is polled, and the removal still comes last
    // although the call reports a failure.
    EXPECT_THAT(manager.calls, Contains("stop").Times(1));
    EXPECT_EQ(manager.calls.back(), "remove");
    EXPECT_EQ(manager.clock.sleeps(), std::vector<Clock::Duration>(60, 500ms));
  }
}

TEST(Uninstall, DeletesAStoppedServiceAtOnce) {
  ScriptedManager manager({.states = {ServiceState::Stopped}});
  must(manager.uninstall());
  // Neither a stop nor a second read comes before the removal.
  EXPECT_THAT(manager.calls, ElementsAre("open", "state", "remove"));
}

}  // namespace
}  // namespace nimbrale::service

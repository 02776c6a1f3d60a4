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

struct Script {
  bool exists = true;
  std::vector<ServiceState> states{ServiceState::Stopped};  ///< The last one stays.
  std::set<std::string> refused;
  std::vector<std::string> calls;

  SystemResult<void> call(const std::string& name, const std::string& details = "") {
    calls.push_back(name + details);
    if (refused.contains(name)) return fail(SystemError{SystemError::Kind::PermissionDenied});
    return {};
  }
};

class ScriptedService final : public platform::RegisteredService {
 public:
  explicit ScriptedService(Script& script) : script_(script) {}

  SystemResult<void> set_description(std::string_view) override { return script_.call("describe"); }
  SystemResult<void> enable_delayed_start() override { return script_.call("delay"); }
  SystemResult<void> set_recovery(const platform::ServiceRecovery& recovery) override {
    std::string details = fmt::format(" {}s", recovery.reset_period.count());
    for (const auto delay : recovery.restart_delays) details += fmt::format(" {}", delay.count());
    return script_.call("recover", details);
  }
  SystemResult<void> enable_recovery_after_error_exit() override { return script_.call("flag"); }
  SystemResult<void> start() override { return script_.call("start"); }
  SystemResult<void> stop() override { return script_.call("stop"); }
  SystemResult<void> remove() override { return script_.call("remove"); }

  SystemResult<ServiceState> state() override {
    TRY(script_.call("state"));
    const ServiceState state = script_.states.front();
    if (script_.states.size() > 1) script_.states.erase(script_.states.begin());
    return state;
  }

 private:
  Script& script_;
};

struct ScriptedManager final : platform::ServiceManager, Script {
  using Opened = SystemResult<std::unique_ptr<platform::RegisteredService>>;

  explicit ScriptedManager(Script script) : Script(std::move(script)) {}

  Opened open(std::string_view) override {
    TRY(call("open"));
    if (!exists) return fail(SystemError{SystemError::Kind::NotFound});
    return std::make_unique<ScriptedService>(*this);
  }
  Opened create(std::string_view, std::string_view, const platform::Path&) override {
    TRY(call("create"));
    return std::make_unique<ScriptedService>(*this);
  }

  TextResult<void> install() { return install_service(*this, platform::Path("service.exe")); }
  TextResult<void> uninstall() { return uninstall_service(*this, clock); }

  TestClock clock;
};

constexpr const char* kRecovery = "recover 86400s 60000 60000 60000";

TEST(Install, StartsTheServiceWhateverSettingsAreRefused) {
  ScriptedManager manager(
      {.exists = false, .refused = {"describe", "delay", "recover", "flag", "state"}});
  must(manager.install());
  EXPECT_THAT(manager.calls, ElementsAre("open", "create", "describe", "delay", kRecovery, "flag",
                                         "state", "start"));
}

TEST(Install, OnlyRenewsTheSettingsOfARunningService) {
  ScriptedManager manager({.states = {ServiceState::Running}});
  must(manager.install());
  EXPECT_THAT(manager.calls, ElementsAre("open", "describe", "delay", kRecovery, "flag", "state"));
}

TEST(Install, NamesTheStepThatFailed) {
  EXPECT_EQ(must_fail(ScriptedManager({.refused = {"open", "create"}}).install()),
            "création du service : IO error in winapi call");
  EXPECT_EQ(must_fail(ScriptedManager({.refused = {"start"}}).install()),
            "démarrage du service : IO error in winapi call");
}

TEST(Uninstall, SucceedsWithoutDeletingOnlyWhenThereIsNoService) {
  must(ScriptedManager({.exists = false}).uninstall());
  for (const char* step : {"open", "remove"}) {
    EXPECT_EQ(must_fail(ScriptedManager({.refused = {step}}).uninstall()),
              "suppression du service : IO error in winapi call");
  }
}

TEST(Uninstall, WaitsForTheStopAtMostThirtySecondsThenDeletes) {
  const std::pair<Script, std::size_t> cases[] = {
      {{.states = {ServiceState::Running, ServiceState::StopPending, ServiceState::Stopped}}, 1},
      {{.states = {ServiceState::Running}, .refused = {"stop"}}, 60},
      {{.refused = {"state"}}, 60},
  };
  for (const auto& [script, waits] : cases) {
    ScriptedManager manager(script);
    must(manager.uninstall());
    EXPECT_THAT(manager.calls, Contains("stop").Times(1));
    EXPECT_EQ(manager.calls.back(), "remove");
    EXPECT_EQ(manager.clock.sleeps(), std::vector<Clock::Duration>(waits, 500ms));
  }
}

TEST(Uninstall, DeletesAStoppedServiceAtOnce) {
  ScriptedManager manager({.states = {ServiceState::Stopped}});
  must(manager.uninstall());
  EXPECT_THAT(manager.calls, ElementsAre("open", "state", "remove"));
}

}  // namespace
}  // namespace nimbrale::service

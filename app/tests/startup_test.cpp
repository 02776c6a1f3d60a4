/*
 * Starts the application inside the test process, with FakeDesktop for the system and TestClock
 * for time, after checking how start options are read and when an elevated copy takes over. The
 * fake loop returns at once, so start() comes back while the application stays alive in
 * application_, ready for the test to act as its page, tray or second launch. What it did is read
 * from the desktop's noted lines, its messages and the log file. Starting again within a test ends
 * the previous application but keeps the account and the data.
 */
#include <gmock/gmock.h>

#include <nlohmann/json.hpp>

#include "app/src/startup/application.h"
#include "app/tests/support/fake_desktop.h"
#include "base/src/log.h"
#include "core/src/backend/account_store.h"
#include "core/src/ipc/server.h"
#include "devserver/testing/test_server.h"
#include "platform/testing/scoped_env.h"
#include "tests/support/expect.h"
#include "tests/support/test_clock.h"

namespace nimbrale {
namespace {

using platform::Path;
using platform::test::ScopedEnv;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

// The variable counts only when it is exactly "serveur", and "poste" does not cancel the marker.
// The marker is looked for beside the program and may be a file or a folder.
TEST(StartOptions, ServerModeComesFromTheVariableOrFromTheMarker) {
  const TempDir folders;
  folders.write("fichier/serveur.mode", "");
  folders.mkdir("dossier/serveur.mode");
  const struct {
    std::optional<std::string> variable;
    const char* program;
    Kind kind;
  } cases[] = {
      {std::nullopt, "rien/p.exe", Kind::Poste},      {"serveur", "rien/p.exe", Kind::Serveur},
      {"Serveur", "rien/p.exe", Kind::Poste},         {"poste", "fichier/p.exe", Kind::Serveur},
      {std::nullopt, "dossier/p.exe", Kind::Serveur},
  };
  for (const auto& launch : cases) {
    const ScopedEnv mode("NBRL_MODE", launch.variable);
    EXPECT_EQ(read_start_options({folders.at(launch.program)}).kind, launch.kind) << launch.program;
  }
}

TEST(StartOptions, MinimizedIsOneExactArgument) {
  EXPECT_TRUE(read_start_options({Path("p"), {"a", "--minimized", "b"}}).minimized);
  EXPECT_FALSE(read_start_options({Path("p"), {"--Minimized", "--minimized=1"}}).minimized);
}

TEST(Relaunch, HandsOverOnlyWhenAnElevatedCopyWasNeededAndStarted) {
  FakeDesktop system;
  const Launch launch{Path("p.exe"), {"--minimized", "a b"}};
  EXPECT_TRUE(relaunch_elevated(launch, system));
  system.refuse("elevate");
  EXPECT_FALSE(relaunch_elevated(launch, system));
  // The refused attempt is noted like the accepted one, hence two equal lines.
  EXPECT_EQ(system.take(), std::vector<std::string>(2, "elevate p.exe | --minimized a b"));

  // With no known path for the program, or with administrator rights already held, nothing is even
  // tried.
  EXPECT_FALSE(relaunch_elevated({fail(platform::SystemError{})}, system));
  system.administrator = true;
  EXPECT_FALSE(relaunch_elevated(launch, system));
  EXPECT_THAT(system.take(), IsEmpty());
}

class Startup : public testing::Test {
 protected:
  ~Startup() override {
    // The application goes first, since it may still use the account or write to the log. The sink
    // belongs to the whole process and must not outlive the test.
    application_.reset();
    account_.remove();
    log::set_sink(nullptr);
  }

  platform::WindowResult<int> start(StartOptions options) {
    // The old application ends before the lines are emptied, so nothing it notes on its way out is
    // mistaken for the work of the new one.
    application_.reset();
    desktop_.take();
    // The same fake fills four of the five places, so the calls made through them end up in one
    // ordered list.
    const Facilities facilities{desktop_, desktop_, desktop_, &desktop_, clock_};
    return application_.emplace(facilities, options).run();
  }

  void store_account() {
    const devserver::Access access = server_.access();
    must(account_.save({access.url, access.login, access.app_password, access.user_id}));
  }

  Json from_the_page(const std::string& command) {
    // The message bears the page's own address, since those from elsewhere are dropped.
    desktop_.window.page.on_message(
        {desktop_.window.page.address, R"({"id": "1", "command": ")" + command + R"("})"});
    EXPECT_TRUE(eventually([&] { return !desktop_.messages.copy().empty(); }));
    // Taking the messages out leaves the list empty for the next call. An answer with an error has
    // no "ok", so at() throws and the test fails.
    return Json::parse(desktop_.messages.exchange({}).at(0)).at("ok");
  }

  Json state_for_the_page() { return from_the_page("get_state"); }

  std::string next_tooltip() {
    std::vector<std::string> tooltips;
    // The lines are removed as they are read, so the next call waits for newer ones. If several
    // came together, only the first is returned.
    EXPECT_TRUE(eventually([&] { return !(tooltips = desktop_.take("tray")).empty(); }));
    return tooltips.at(0);
  }

  TempDir temp_;
  // Neither "pas" nor "pas/encore" exists at first, so the start has to create them.
  ScopedEnv data_dir_{"NBRL_DATA_DIR", temp_.at("pas/encore").bytes()};
  ScopedEnv service_dir_{"NBRL_SERVICE_DIR", temp_.path().bytes()};
  ScopedEnv secrets_dir_{"XDG_DATA_HOME", temp_.path().bytes()};
  devserver::TestServer server_;
  AccountStore account_{Kind::Poste, temp_.path()};
  TestClock clock_;
  FakeDesktop desktop_;
  std::optional<Application> application_;
};

TEST_F(Startup, WindowStaysHiddenOnlyOnAConnectedWorkstationStartedMinimized) {
  const auto shows_window = [&](Kind kind, bool minimized) {
    must(start({kind, minimized}));
    // The window may be created visible or shown afterwards, and either one counts.
    return desktop_.window.visible || desktop_.take("window") == kWindowShown;
  };
  // Without an account the window is shown even when minimized is asked for, since the user still
  // has to log in.
  EXPECT_TRUE(shows_window(Kind::Poste, true));
  store_account();
  EXPECT_TRUE(shows_window(Kind::Serveur, true));
  EXPECT_TRUE(shows_window(Kind::Poste, false));
  EXPECT_FALSE(shows_window(Kind::Poste, true));

  desktop_.on_second_launch();
  EXPECT_EQ(desktop_.take("window"), kWindowShown);
}

TEST_F(Startup, ASecondLaunchEndsWithoutTouchingAnything) {
  desktop_.instance = platform::Instance::Second;
  EXPECT_EQ(must(start({})), 0);
  EXPECT_THAT(desktop_.take(), IsEmpty());
  // Not even the data folder is created, so the check for another instance comes before any file
  // is written.
  EXPECT_THAT(temp_.snapshot(), IsEmpty());
}

TEST_F(Startup, AWorkstationRunsTheEngineUntilTheUserQuits) {
  store_account();
  must(start({}));
  EXPECT_THAT(temp_.read("pas/encore/connecteur.log"),
              HasSubstr("nimbrale_connecteur: Nimbrale Connecteur 0.1.8 démarré (Poste)"));
  // The loop has already returned, but the engine runs until the user quits. The page still gets
  // an answer after that, now with running set to false.
  EXPECT_EQ(state_for_the_page()["live"]["running"], true);

  desktop_.tray.on_menu_item("quit");
  EXPECT_EQ(state_for_the_page()["live"]["running"], false);
  EXPECT_THAT(desktop_.take("loop"), ElementsAre("loop run", "loop exit 0"));
}

TEST_F(Startup, AWorkstationStartsWithTheSessionFromWhereItIsUntilLoggedOut) {
  store_account();
  must(start({}));
  EXPECT_THAT(desktop_.take("autostart"), ElementsAre("autostart follow"));

  EXPECT_EQ(from_the_page("logout"), nullptr);
  EXPECT_THAT(desktop_.take("autostart"), ElementsAre("autostart off"));

  must(start({.kind = Kind::Serveur}));
  EXPECT_THAT(desktop_.take("autostart"), IsEmpty());

  // An automatic start that cannot be updated is only a warning: start() still succeeds.
  desktop_.refuse("autostart follow");
  must(start({}));
  EXPECT_THAT(temp_.read("pas/encore/connecteur.log"),
              HasSubstr("WARN nimbrale_connecteur: démarrage automatique non mis à jour : refusé"));
}

TEST_F(Startup, AServerWindowFindsTheServiceAtItsNextLook) {
  must(start({.kind = Kind::Serveur}));
  EXPECT_THAT(temp_.read("pas/encore/connecteur.log"), HasSubstr("démarré (Serveur)"));
  EXPECT_EQ(next_tooltip(), "tray Nimbrale — Service Nimbrale indisponible");

  const auto state = [](const Request&) { return ui_state_value({.overall = {.title = "Bien"}}); };
  ipc::Server service = must(ipc::start_server(state, temp_.path()));
  // The clock may only move once the application sleeps on it, or the advance could come before
  // the sleep and wake nobody.
  ASSERT_TRUE(eventually([&] { return clock_.sleepers() == 1; }));
  clock_.advance(std::chrono::seconds(2));
  EXPECT_EQ(next_tooltip(), "tray Nimbrale — Bien");
  service.shut_down();
}

TEST_F(Startup, AnyStepThatFailsEndsTheStartBeforeTheLoop) {
  // A file named "pas" stands where a folder is needed, so the data folder cannot be made and the
  // desktop is not touched.
  temp_.write("pas", "un fichier à la place du dossier");
  must_fail(start({}));
  EXPECT_THAT(desktop_.take(), IsEmpty());
  temp_.remove("pas");

  for (const char* step : {"create window", "create tray"}) {
    desktop_.refuse(step);
    EXPECT_EQ(must_fail(start({})).text(), "refusé");
    // The window or tray step was tried and refused, and the loop must not have been entered after
    // it.
    EXPECT_THAT(desktop_.take("loop"), IsEmpty());
  }
}

}  // namespace
}  // namespace nimbrale

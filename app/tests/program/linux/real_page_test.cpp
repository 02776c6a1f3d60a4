/*
 * Drives the built program through its accessible screen on Linux, from login to restoring a file,
 * then through a second launch and server mode. Its settings travel in environment variables,
 * which a child process inherits when it starts, so they must be set before start(). A script
 * stands in for the browser and a test server for Nimbrale, and their files and requests show what
 * the program did.
 */
#include "app/tests/program/program_fixture.h"
#include "platform/testing/desktop/linux/screen_reader.h"

namespace nimbrale {
namespace {

using platform::test::built_program;
using platform::test::ScreenReader;

/// The real page in the real web view, for a user with a home of their own.
class RealPage : public ProgramTest {
 protected:
  // A browser that only notes the address.
  RealPage() {
    // The address is written to a .part file and then renamed, so a test that waits for
    // browser.sh.url to exist cannot read half an address.
    temp_.write("browser.sh", "printf %s \"$1\" > \"$0.part\" && mv \"$0.part\" \"$0.url\"");
    // The %u is replaced by the address to open, which the script receives as $1. The entry is
    // found because XDG_DATA_HOME points to the same home folder, and mimeapps.list because
    // XDG_CONFIG_HOME does.
    temp_.write("home/applications/browser.desktop",
                "[Desktop Entry]\nType=Application\nName=Browser\nExec=sh " +
                    temp_.at("browser.sh").bytes() + " %u\n");
    temp_.write("home/mimeapps.list",
                "[Default Applications]\nx-scheme-handler/http=browser.desktop\n");
  }

  ScreenReader start(const std::vector<std::string>& arguments = {}) {
    // Replacing the optional's value ends the previous program first. The output file is the one
    // that TearDown prints after a failure.
    program_.emplace(built_program("nimbrale-connecteur"), arguments, temp_.at("output"));
    return ScreenReader(program_->id());
  }

  // A failed ASSERT only leaves this function, so callers wrap it in ASSERT_NO_FATAL_FAILURE to
  // stop as well.
  void log_in_and_protect_the_folder(const ScreenReader& screen) {
    screen.press("Se connecter à Nimbrale");
    screen.await_text("Connectez-vous dans la page Nimbrale");
    ASSERT_TRUE(eventually([&] { return temp_.exists("browser.sh.url"); }));
    EXPECT_EQ(temp_.read("browser.sh.url"), temp_.read("login.url"));
    consent();

    screen.press("+ Ajouter un dossier");
    screen.await_text("Tous vos dossiers sont protégés");
    EXPECT_EQ(server_.device().read("Sauvegardes PC/ACCUEIL/Devis été/devis.txt"), "mille euros");
  }

  ScopedEnv login_file_{"NBRL_TEST_LOGIN_URL_FILE", temp_.at("login.url").bytes()};
  ScopedEnv config_home_{"XDG_CONFIG_HOME", temp_.at("home").bytes()};
  ScopedEnv data_home_{"XDG_DATA_HOME", temp_.at("home").bytes()};
  ScopedEnv cache_home_{"XDG_CACHE_HOME", temp_.at("home").bytes()};
};

TEST_F(RealPage, ProtectsAFolderRestoresAFileAndComesBackForASecondLaunch) {
  ScreenReader screen = start();
  ASSERT_NO_FATAL_FAILURE(log_in_and_protect_the_folder(screen));

  // The file is put on the server alone, so its appearance in the local folder can only come from
  // the restore.
  server_.device().put("Sauvegardes PC/ACCUEIL/Devis été/perdu.txt", "retrouvé");
  screen.press("Restaurer…");
  screen.press("Restaurer");
  ASSERT_TRUE(eventually([&] { return temp_.exists("Devis été/perdu.txt"); }));
  EXPECT_EQ(temp_.read("Devis été/perdu.txt"), "retrouvé");

  // The first program must be gone before the requests are cleared, or one of its own could pass
  // for a sign of life from the next.
  program_.reset();
  server_.clear_requests();
  screen = start({"--minimized"});
  // A request proves that the program is up and at work, which gives the absence of a window its
  // meaning.
  ASSERT_TRUE(eventually([&] { return !server_.requests().empty(); }));
  EXPECT_FALSE(screen.sees_window());
  // The second process ends with 0 and leaves it to the first one to show its window, although
  // both were started minimized.
  ChildProcess second(built_program("nimbrale-connecteur"), {"--minimized"}, temp_.at("second"));
  EXPECT_EQ(await_exit(second), 0);
  screen.await_text("Tous vos dossiers sont protégés");
  EXPECT_TRUE(screen.sees_window());
}

TEST_F(RealPage, InServerModeShowsTheServiceAsDownAndThenFollowsIt) {
  const ScopedEnv mode("NBRL_MODE", "serveur");
  const ScreenReader screen = start({"--minimized"});
  screen.await_text("Le service Nimbrale n'est pas démarré.");

  // Set after the window's program has started, so only the service inherits it. The window keeps
  // "données" as its data folder while the service writes to "service", the folder that
  // NBRL_SERVICE_DIR names for the window.
  const ScopedEnv service_data("NBRL_DATA_DIR", temp_.at("service").bytes());
  std::optional<ChildProcess> service;
  service.emplace(built_program("nimbrale-service"), std::vector<std::string>{"run"},
                  temp_.at("service.output"));
  ASSERT_NO_FATAL_FAILURE(log_in_and_protect_the_folder(screen));
  // In server mode the window's own data folder gets no state and the session no automatic start.
  EXPECT_FALSE(temp_.exists("données/state.db"));
  EXPECT_FALSE(temp_.exists("home/autostart"));

  // A service that was seen and then lost is reported with another text than one that was not
  // there at the start.
  service.reset();
  screen.await_text("Le service Nimbrale ne répond pas.");
}

}  // namespace
}  // namespace nimbrale

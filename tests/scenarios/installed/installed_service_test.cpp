/*
 * Drives the program as an installed Windows service: its command line installs and removes it,
 * ServiceProbe shows what the service manager knows, and ServiceClient speaks to the running
 * process. The tests share one service name and one data folder, so the fixture erases both before
 * and after each of them. The service is not a child of the test; the data folder and the server's
 * port therefore come from the environment, not from values that a test chooses.
 */
#include <gmock/gmock.h>

#include "base/src/settings.h"
#include "base/src/text.h"
#include "core/src/ipc/records.h"
#include "core/src/startup/environment.h"
#include "devserver/testing/test_server.h"
#include "platform/src/system/environment.h"
#include "platform/src/system/file.h"
#include "platform/src/system/file_system.h"
#include "platform/testing/disk.h"
#include "platform/testing/windows/open_to_everybody.h"
#include "platform/testing/windows/service_probe.h"
#include "tests/scenarios/support/digests.h"
#include "tests/scenarios/support/service_process.h"
#include "tests/support/expect.h"

// The program under the service control manager. See with_service_environment.sh.
namespace nimbrale {
namespace {

using platform::test::ServiceProbe;
using testing::AnyOf;
using testing::Contains;
using testing::ElementsAre;
using testing::Field;
using testing::HasSubstr;
using testing::StartsWith;

// The output is compared too, so a command that succeeds but prints something fails the test.
const Ending kSilentSuccess{0, ""};
const std::string kStartLine =
    "INFO nimbrale_service: Nimbrale Serveur " + std::string(settings::kVersion) + " démarré";
const std::string kPrivilegeLine = "INFO nimbrale_service::win: privilège de sauvegarde activé";

// The values of the Windows interface.
constexpr std::uint32_t kStopped = 1;
constexpr std::uint32_t kRunning = 4;
// Accepting a stop is 1 and accepting a shutdown is 4. The sum is compared exactly, so one more
// accepted control fails.
constexpr std::uint32_t kAcceptsStopAndShutdown = 5;

// Parses what follows the last colon: "host:8080" gives 8080. Without a colon, npos + 1 wraps to 0
// and the whole text is parsed.
std::uint16_t port_that_services_know() {
  const std::string address = server_address();
  return parse_integer<std::uint16_t>(address.substr(address.rfind(':') + 1)).value();
}

class InstalledService : public testing::Test {
 protected:
  void SetUp() override {
    // The skip returns from SetUp at once, so nothing is erased outside Wine.
    if (!platform::test::runs_under_wine()) GTEST_SKIP() << "it would erase a real installation";
    erase_installation();
  }
  void TearDown() override {
    // GoogleTest calls TearDown even after a skip in SetUp, so the guard is needed here as well.
    if (!IsSkipped()) erase_installation();
  }

  void erase_installation() {
    // Also runs before the first installation, so uninstalling a service that is absent must
    // succeed silently.
    EXPECT_EQ(run_service_program({"uninstall"}), kSilentSuccess);
    // The process outlives its last report by a moment, and holds its files until then.
    EXPECT_TRUE(eventually([&] {
      // The folder is touched only once the service is gone. A removal that fails, as on a file
      // still held, counts as not yet and is tried again.
      return !probe.exists() && (!platform::is_directory(service.data_dir()) ||
                                 platform::remove_tree(service.data_dir()));
    }));
  }

  bool reaches(std::uint32_t state) {
    return eventually([&] { return probe.status().state == state; });
  }

  // A failed ASSERT leaves only this function, so callers wrap it in ASSERT_NO_FATAL_FAILURE to
  // stop as well. It also serves to restart a service that is registered but stopped.
  void install() {
    ASSERT_EQ(run_service_program({"install"}), kSilentSuccess);
    ASSERT_TRUE(reaches(kRunning));
  }

  bool has_endpoint() {
    return platform::file_info(ipc::endpoint_path(service.data_dir())).has_value();
  }

  ServiceProbe probe{"Nimbrale"};
  ServiceClient service{platform::env_path("NBRL_DATA_DIR").value()};
  devserver::TestServer server{{.port = port_that_services_know()}};
  TempDir disk;
};

TEST_F(InstalledService, IsRegisteredAndRemovedWhileItRuns) {
  ASSERT_NO_FATAL_FAILURE(install());
  EXPECT_EQ(probe.status().controls_accepted, kAcceptsStopAndShutdown);

  const ServiceProbe::Registration found = probe.registration();
  EXPECT_EQ(found.display_name, "Nimbrale Serveur");
  EXPECT_EQ(found.description,
            "Protège les dossiers choisis de ce serveur sur Nimbrale, même sans session ouverte.");
  // Apart from the quotes the command is the bare path: an argument after it would fail the
  // comparison.
  EXPECT_EQ(trim(found.command, "\""), service_program().bytes());
  EXPECT_EQ(found.account, "LocalSystem");
  // In the Windows interface 0x10 is a service with a process of its own, start type 2 starts it
  // with the system, and error control 1 logs a failed start and lets the system go on.
  EXPECT_EQ(found.type, 0x10U);
  EXPECT_EQ(found.start_type, 2U);
  EXPECT_EQ(found.error_control, 1U);

  EXPECT_EQ(run_service_program({"uninstall"}), kSilentSuccess);
  EXPECT_TRUE(eventually([&] { return !probe.exists(); }));
  EXPECT_FALSE(has_endpoint());
  EXPECT_THAT(service.host_log(),
              ElementsAre(kStartLine, kPrivilegeLine, "INFO nimbrale_service: arrêt demandé",
                          "INFO nimbrale_service: Nimbrale Serveur arrêté"));
}

TEST_F(InstalledService, FollowsTheProgramThatInstallsItAndStartsItAnew) {
  const std::string program = must(platform::read_file(service_program()));
  disk.write("Premier/nimbrale-service.exe", program);
  disk.write("Second dossier/nimbrale-service.exe", program);
  // The second pass finds the first copy registered and running: install has to stop it, register
  // the new path and start that one.
  for (const char* folder : {"Premier", "Second dossier"}) {
    const platform::Path copy = disk.at(folder) / "nimbrale-service.exe";
    ASSERT_EQ(run_service_program({"install"}, copy), kSilentSuccess) << folder;
    EXPECT_EQ(trim(probe.registration().command, "\""), copy.bytes());
    ASSERT_TRUE(reaches(kRunning));
  }
  // The running state may be seen before the last lines are in the log. Six are due: four from the
  // first copy's start and stop, two from the second's start.
  EXPECT_TRUE(eventually([&] { return service.host_log().size() == 6; }));
  EXPECT_THAT(
      service.host_log(),
      ElementsAre(kStartLine, kPrivilegeLine, "INFO nimbrale_service: arrêt demandé",
                  "INFO nimbrale_service: Nimbrale Serveur arrêté", kStartLine, kPrivilegeLine));
}

TEST_F(InstalledService, IsNotInstalledFromAFolderThatOthersMayChange) {
  disk.write("Téléchargements/nimbrale-service.exe", must(platform::read_file(service_program())));
  platform::test::open_to_everybody(disk.at("Téléchargements"));
  const Ending refused =
      run_service_program({"install"}, disk.at("Téléchargements") / "nimbrale-service.exe");
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_THAT(refused.output,
              StartsWith("installation refusée : Everyone peut ajouter des fichiers dans le "
                         "dossier « " +
                         disk.at("Téléchargements").display() + " »"));
  EXPECT_THAT(refused.output, HasSubstr("comme C:\\Program Files\\Nimbrale"));
  // The refusal has to come before anything is registered.
  EXPECT_FALSE(probe.exists());
}

TEST_F(InstalledService, BacksUpRestoresAndResumesAfterAStop) {
  disk.write("Compta/bilan été.txt", "actif = passif");
  disk.write("Compta/Factures/001.txt", "1 200 €");
  ASSERT_NO_FATAL_FAILURE(install());
  service.log_in(server);
  const FolderView folder = service.add_folder(disk.at("Compta"));
  service.wait_until_protected();
  EXPECT_EQ(digests(server.device(), folder.remote_path), digests(disk, "Compta"));

  disk.mkdir("Retour");
  // The restored file is read without polling, so this relies on the answer coming after the file
  // is written.
  service.ask(Request::Restore{folder.id, "bilan été.txt", disk.at("Retour")});
  EXPECT_EQ(disk.read("Retour/bilan été.txt"), "actif = passif");

  probe.stop();
  ASSERT_TRUE(reaches(kStopped));
  EXPECT_EQ(probe.status().exit_code, 0U);
  EXPECT_FALSE(has_endpoint());
  EXPECT_EQ(service.host_log().back(), "INFO nimbrale_service: Nimbrale Serveur arrêté");

  // Written while no service runs, so no process sees it appear. The restarted service must find
  // it by itself, with the login and the folder it kept, since neither is given again.
  disk.write("Compta/Factures/002.txt", "340 €");
  ASSERT_NO_FATAL_FAILURE(install());
  EXPECT_TRUE(eventually(
      [&] { return server.device().read(folder.remote_path + "/Factures/002.txt") == "340 €"; }));
}

TEST_F(InstalledService, AFailedStartIsLoggedAndEndsWithCodeOne) {
  // A folder in the place of the endpoint file keeps the service from publishing its channel.
  must(platform::create_directories(ipc::endpoint_path(service.data_dir())));
  // Wine, unlike Windows, may see the failure before it answers the request to start.
  EXPECT_THAT(
      run_service_program({"install"}),
      AnyOf(kSilentSuccess, Field(&Ending::output, StartsWith("démarrage du service : "
                                                              "IO error in winapi call : "))));
  ASSERT_TRUE(reaches(kStopped));
  // The failure has to reach the service manager as an exit code, whether or not the install
  // command saw it.
  EXPECT_EQ(probe.status().exit_code, 1U);
  EXPECT_THAT(service.host_log(), Contains(StartsWith("ERROR nimbrale_service::win: démarrage "
                                                      "impossible : canal local : ")));
}

// Wine's one user owns the program, as the environment says; only the test build believes it.
TEST_F(InstalledService, TheShippedProgramHeedsNoSwitchOfTheTests) {
  // run_service_program sets the trusted account for this program too, so the refusal shows that
  // the shipped build ignores it.
  const Ending refused = run_service_program({"install"}, shipped_service_program());
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_THAT(refused.output, StartsWith("installation refusée : "));
  EXPECT_FALSE(probe.exists());
}

}  // namespace
}  // namespace nimbrale

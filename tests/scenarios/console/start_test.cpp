#include <gmock/gmock.h>

#include "base/src/settings.h"
#include "devserver/testing/test_server.h"
#include "platform/testing/scoped_env.h"
#include "tests/scenarios/support/service_process.h"

namespace nimbrale {
namespace {

using platform::test::ScopedEnv;
using testing::AllOf;
using testing::EndsWith;
using testing::HasSubstr;
using testing::StartsWith;

TEST(Start, MakesItsDataFolderAndAnswersAsAServer) {
  const TempDir disk;
  const devserver::TestServer server;
  const ScopedEnv computer("NBRL_COMPUTER", "SRV-COMPTA");
  const ConsoleService service(disk.at("mes données/service"), server);

  const UiState state = service.wait_for([](const UiState&) { return true; });
  EXPECT_EQ(state.kind, Kind::Serveur);
  EXPECT_EQ(state.computer, "SRV-COMPTA");
  EXPECT_FALSE(state.connected);
  EXPECT_FALSE(state.live.running);
  EXPECT_EQ(service.host_log().at(0), "INFO nimbrale_service: Nimbrale Serveur " +
                                          std::string(settings::kVersion) + " démarré");
}

TEST(Start, SaysWhatStandsInItsWay) {
  const TempDir disk;
  disk.write("fichier", "");
  disk.mkdir("données/ipc.json");
  const ScopedEnv program_data("ProgramData", disk.at("fichier").bytes());
  const std::pair<std::optional<std::string>, std::string> cases[] = {
      {std::nullopt, disk.at("fichier/Nimbrale").display() + " : "},
      {disk.at("données").bytes(), "canal local : "},
  };
  for (const auto& [chosen_folder, prefix] : cases) {
    const ScopedEnv data("NBRL_DATA_DIR", chosen_folder);
    const Ending ending = run_service_program({"run"});
    EXPECT_EQ(ending.exit_code, 1);
    EXPECT_THAT(ending.output,
                AllOf(StartsWith(prefix), HasSubstr(" (os error "), EndsWith(")\n")));
  }
}

TEST(Start, ASecondServiceOnTheSameDataFolderShowsTheEngineError) {
  const TempDir disk;
  disk.write("Documents/devis.txt", "1 200 €");
  devserver::TestServer server;
  const ConsoleService first(disk.at("données"), server);
  first.log_in(server);
  first.add_folder(disk.at("Documents"));
  first.wait_until_protected();

  const ConsoleService second(disk.at("données"), server);
  const UiState state =
      second.wait_for([](const UiState& seen) { return seen.live.engine_error.has_value(); });
  EXPECT_EQ(state.overall,
            (Overall{"warn", "Le connecteur ne peut pas démarrer",
                     "le connecteur Nimbrale est déjà en cours d'exécution sur ce PC"}));
}

}  // namespace
}  // namespace nimbrale

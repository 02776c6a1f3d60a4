/*
 * Starts the service program as a console process beside a test server and checks what it reports
 * through its local channel, its output and its log. A ConsoleService returns from its constructor
 * once a new endpoint token is published, and its state is then polled. Starts that must fail go
 * through run_service_program instead, which waits for the process to end. The environment has to
 * be set before the process is started, since a child gets its copy at that moment.
 */
#include <gmock/gmock.h>

#include <future>
#include <optional>

#include "base/src/settings.h"
#include "core/src/ipc/records.h"
#include "devserver/testing/test_server.h"
#include "platform/src/system/file.h"
#include "platform/testing/scoped_env.h"
#include "tests/scenarios/support/service_process.h"
#include "tests/support/expect.h"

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

  // Any state will do, so this is the first one that can be read, before any login: hence neither
  // connected nor running.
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
  // Two obstacles: no folder can be made under a plain file, and a folder already bears the name
  // of the channel's file. Without a chosen folder the program falls back on ProgramData and meets
  // the first.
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

// As the window does every two seconds, and a virus scanner whenever it likes.
TEST(Start, PublishesItsChannelWhileAReaderHoldsTheFormerFile) {
  const TempDir disk;
  const devserver::TestServer server;
  ConsoleService service(disk.at("données"), server);
  service.kill();
  std::optional<platform::File> reader =
      must(platform::File::open_read(ipc::endpoint_path(service.data_dir())));

  // Where the system refuses to replace an open file, the service waits for the reader.
  auto started = std::async(std::launch::async, [&] { service.start(); });
  const auto waits = [&] {
    return disk.read("données/service.log").find(" est ouvert par un autre programme") !=
           std::string::npos;
  };
  // Either outcome will do: the log line where the open file blocks the start, the finished future
  // where it does not.
  EXPECT_TRUE(eventually([&] {
    return waits() || started.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
  }));
  // Released only now, so that the start has really met the open file. The get() below rethrows
  // what start() threw.
  reader.reset();
  started.get();
  EXPECT_EQ(service.wait_for([](const UiState&) { return true; }).kind, Kind::Serveur);
}

TEST(Start, ASecondServiceOnTheSameDataFolderShowsTheEngineError) {
  const TempDir disk;
  disk.write("Documents/devis.txt", "1 200 €");
  devserver::TestServer server;
  const ConsoleService first(disk.at("données"), server);
  first.log_in(server);
  first.add_folder(disk.at("Documents"));
  first.wait_until_protected();

  // The first engine is already at work here. The second process still publishes a token of its
  // own, so its constructor returns and the error shows in its state.
  const ConsoleService second(disk.at("données"), server);
  const UiState state =
      second.wait_for([](const UiState& seen) { return seen.live.engine_error.has_value(); });
  EXPECT_EQ(state.overall,
            (Overall{"warn", "Le connecteur ne peut pas démarrer",
                     "le connecteur Nimbrale est déjà en cours d'exécution sur ce PC"}));
}

}  // namespace
}  // namespace nimbrale

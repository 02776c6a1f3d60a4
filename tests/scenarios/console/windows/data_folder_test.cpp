#include <fmt/core.h>
#include <gmock/gmock.h>

#include "base/src/calendar.h"
#include "base/src/clock.h"
#include "devserver/testing/test_server.h"
#include "platform/src/system/file_system.h"
#include "tests/scenarios/support/service_process.h"
#include "tests/support/expect.h"

namespace nimbrale {
namespace {

using testing::Contains;
using testing::HasSubstr;

// The program that users receive trusts nobody but the system and the administrators, so here the
// test's user, who owns every file under Wine, stands for the standard user who made the folder
// before the service. What he planted stays with his folder, set aside, whatever names he took
// beside it for the minutes to come.
TEST(DataFolder, ThatAnotherUserMadeIsSetAsideAndTheServiceStartsAfresh) {
  const TempDir disk;
  disk.write("données/state.db", "l'index de l'intrus");
  disk.mkdir("données/ipc.json");
  const std::int64_t now = system_clock().now_unix_secs();
  for (std::int64_t second = now - 5; second < now + 180; ++second) {
    const UtcTime at = utc_from_unix(second);
    disk.mkdir(fmt::format("données écarté {:04}-{:02}-{:02} {:02}h{:02}m{:02}s", at.year, at.month,
                           at.day, at.hour, at.minute, at.second));
  }

  const devserver::TestServer server;
  const ConsoleService service(disk.at("données"), server, shipped_service_program());
  EXPECT_FALSE(service.wait_for([](const UiState&) { return true; }).connected);
  EXPECT_THAT(
      service.host_log(),
      Contains(HasSubstr("WARN nimbrale_service: dossier de données créé ou rempli par un autre "
                         "utilisateur : mis de côté sous " +
                         disk.at("données").display() + " écarté ")));

  std::vector<std::string> aside;
  must(platform::list_directory(disk.path(), [&](std::string_view name, const auto&) {
    if (name.starts_with("données écarté ") && !disk.snapshot(name).empty()) {
      aside.emplace_back(name);
    }
  }));
  ASSERT_EQ(aside.size(), 1U);
  EXPECT_EQ(disk.read(aside[0] + "/state.db"), "l'index de l'intrus");
  EXPECT_TRUE(platform::is_directory(disk.at(aside[0] + "/ipc.json")));
}

}  // namespace
}  // namespace nimbrale

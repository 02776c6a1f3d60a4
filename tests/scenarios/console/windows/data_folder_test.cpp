#include <gmock/gmock.h>

#include "devserver/testing/test_server.h"
#include "platform/src/system/folder_owner.h"
#include "tests/scenarios/support/service_process.h"
#include "tests/support/expect.h"

namespace nimbrale {
namespace {

using platform::FolderOwner;

// Here the test's user stands for the standard user who made the folder before the service. Wine
// keeps that owner whatever it is told, so only the service's word shows the change.
TEST(DataFolder, IsTakenFromTheUserWhoMadeItFirst) {
  const TempDir disk;
  disk.write("données/service.log", "");
  ASSERT_EQ(must(platform::folder_owner(disk.at("données"))), FolderOwner::SomeoneElse);

  const devserver::TestServer server;
  const ConsoleService service(disk.at("données"), server);
  EXPECT_THAT(service.host_log(),
              testing::Contains("WARN nimbrale_service: dossier de données repris à l'utilisateur "
                                "qui l'avait créé"));
}

}  // namespace
}  // namespace nimbrale

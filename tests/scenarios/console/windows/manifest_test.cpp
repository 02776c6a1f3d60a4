#include <gmock/gmock.h>

#include "platform/testing/child_process.h"
#include "platform/testing/windows/program_manifest.h"
#include "tests/scenarios/support/service_process.h"

namespace nimbrale {
namespace {

using testing::HasSubstr;

// With a manifest the system ignores a "PROGRAM.exe.local" folder beside the program, which would
// otherwise lend it the libraries found there.
TEST(Programs, CarryAManifestThatAsksForNoMoreThanTheCallersRights) {
  for (const platform::Path& program : {shipped_service_program(), service_program(),
                                        platform::test::built_program("nimbrale-connecteur")}) {
    const auto manifest = platform::test::program_manifest(program);
    ASSERT_TRUE(manifest) << program.display();
    EXPECT_THAT(*manifest, HasSubstr(R"(<requestedExecutionLevel level="asInvoker")"));
    EXPECT_THAT(*manifest, HasSubstr("{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"));
  }
}

}  // namespace
}  // namespace nimbrale

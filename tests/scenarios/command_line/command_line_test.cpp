/*
 * Runs the service program with given arguments and compares its exit code and output: 2 with the
 * usage line for a wrong command line, 1 when it is started without arguments outside the service
 * manager.
 */
#include <gmock/gmock.h>

#include "tests/scenarios/support/service_process.h"

namespace nimbrale {
namespace {

using testing::EndsWith;
using testing::StartsWith;

TEST(CommandLine, AnUnknownOrExtraArgumentGivesTheUsageLine) {
  // An empty argument is not the same as none.
  const std::vector<std::string> command_lines[] = {
      {"Run"}, {""}, {"--help", "run"}, {"install", "extra"}, {"uninstall", "extra"}};
  for (const auto& arguments : command_lines) {
    EXPECT_EQ(run_service_program(arguments),
              (Ending{2, "usage : nimbrale-service [run | install | uninstall]\n"}))
        << arguments.front() << " " << arguments.size();
  }
}

TEST(CommandLine, ServiceModeNeedsTheServiceManager) {
  const Ending ending = run_service_program({});
  EXPECT_EQ(ending.exit_code, 1);
  // The system's own reason stands between the two parts and is left unchecked.
  EXPECT_THAT(ending.output, StartsWith("à lancer par Windows (services.msc) ou avec « run » : "
                                        "IO error in winapi call : "));
  EXPECT_THAT(ending.output, EndsWith(")\n"));
}

}  // namespace
}  // namespace nimbrale

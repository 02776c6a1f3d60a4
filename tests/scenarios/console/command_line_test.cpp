/*
 * Runs the service program and compares its exact exit code and output, for an unknown first
 * argument and for no argument at all.
 */
#include <gtest/gtest.h>

#include "tests/scenarios/support/service_process.h"

namespace nimbrale {
namespace {

TEST(CommandLine, AnUnknownFirstArgumentGivesTheUsageLine) {
  const std::vector<std::string> command_lines[] = {{"Run"}, {""}, {"--help", "run"}};
  for (const auto& arguments : command_lines) {
    EXPECT_EQ(run_service_program(arguments),
              (Ending{2, "usage : nimbrale-service [run | install | uninstall]\n"}))
        << arguments.front();
  }
}

TEST(CommandLine, ServiceModeNeedsTheServiceManager) {
  // The whole output is compared, so nothing may follow "winapi call" but the end of the line.
  EXPECT_EQ(run_service_program({}),
            (Ending{1,
                    "à lancer par Windows (services.msc) ou avec « run » : "
                    "IO error in winapi call\n"}));
}

}  // namespace
}  // namespace nimbrale

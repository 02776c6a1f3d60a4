#include <gtest/gtest.h>

#include "tests/scenarios/support/service_process.h"

namespace nimbrale {
namespace {

TEST(CommandLine, RegistrationFailsWithoutAServiceManager) {
  EXPECT_EQ(run_service_program({"install"}),
            (Ending{1, "gestionnaire de services : IO error in winapi call\n"}));
  EXPECT_EQ(run_service_program({"uninstall"}), (Ending{1, "IO error in winapi call\n"}));
}

}  // namespace
}  // namespace nimbrale

/*
 * Runs the install and uninstall commands where the system offers no service manager, and compares
 * the exit code and the whole output exactly.
 */
#include <gtest/gtest.h>

#include "tests/scenarios/support/service_process.h"

namespace nimbrale {
namespace {

TEST(CommandLine, RegistrationFailsWithoutAServiceManager) {
  const std::string reason = "IO error in winapi call : Function not implemented (os error 38)\n";
  EXPECT_EQ(run_service_program({"install"}), (Ending{1, "gestionnaire de services : " + reason}));
  EXPECT_EQ(run_service_program({"uninstall"}), (Ending{1, reason}));
}

}  // namespace
}  // namespace nimbrale

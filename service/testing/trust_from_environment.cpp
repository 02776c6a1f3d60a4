#include "platform/src/system/environment.h"
#include "service/src/trust.h"

// The test build of the program also trusts the account named by NBRL_TEST_TRUSTED_ACCOUNT: under
// Wine, that of its one user, who owns every file.
namespace nimbrale::service {

Trust program_trust() {
  if (auto account = platform::env_text("NBRL_TEST_TRUSTED_ACCOUNT")) return Trust({*account});
  return Trust();
}

}  // namespace nimbrale::service

#include "service/src/trust.h"

#include <algorithm>
#include <array>

namespace nimbrale::service {
namespace {

// By identifier, since the names change with the system's language.
constexpr std::array<std::string_view, 3> kTrusted = {
    "S-1-5-18",                                                        // the system
    "S-1-5-32-544",                                                    // the Administrators group
    "S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464",  // TrustedInstaller
};

}  // namespace

bool Trust::operator()(std::string_view account_id) const {
  return std::find(kTrusted.begin(), kTrusted.end(), account_id) != kTrusted.end() ||
         std::find(also_.begin(), also_.end(), account_id) != also_.end();
}

}  // namespace nimbrale::service

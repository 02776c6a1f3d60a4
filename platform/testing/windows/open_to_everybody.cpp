#include "platform/testing/windows/open_to_everybody.h"

#include <stdexcept>

#include "platform/src/system/windows/extended_path.h"
#include "platform/src/system/windows/security.h"
#include "platform/src/system/windows/wide.h"

namespace nimbrale::platform::test {

// Wine keeps only what a file's mode can hold: the owner's rights, and those of "Everyone".
void open_to_everybody(const Path& path) {
  const auto self = own_user_sid();
  const auto descriptor =
      security_descriptor(L"D:(A;;FA;;;SY)(A;;FA;;;" + self.value_or(L"BA") + L")(A;;FA;;;WD)");
  if (!descriptor || !SetFileSecurityW(extended_path(path).c_str(), DACL_SECURITY_INFORMATION,
                                       descriptor->get())) {
    throw std::runtime_error("cannot open to everybody: " + path.display());
  }
}

}  // namespace nimbrale::platform::test

/*
 * Applies a value with setenv(), replacing an existing one, or removes the variable when there is
 * none.
 */
#include "platform/testing/scoped_env.h"

#include <cstdlib>

namespace nimbrale::platform::test {

void ScopedEnv::assign(const std::optional<std::string>& value) const {
  if (value) {
    setenv(name_.c_str(), value->c_str(), 1);
  } else {
    unsetenv(name_.c_str());
  }
}

}  // namespace nimbrale::platform::test

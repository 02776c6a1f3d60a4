/*
 * Sets the variable for the whole process or, given no value, deletes it by passing a null
 * pointer.
 */
#include "platform/testing/scoped_env.h"

#include <windows.h>

#include "platform/src/system/windows/wide.h"

namespace nimbrale::platform::test {

void ScopedEnv::assign(const std::optional<std::string>& value) const {
  SetEnvironmentVariableW(to_wide(name_).c_str(), value ? to_wide(*value).c_str() : nullptr);
}

}  // namespace nimbrale::platform::test

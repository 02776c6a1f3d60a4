/*
 * Saves a variable's former value before assigning the new one, then restores or unsets it on
 * destruction.
 */
#include "platform/testing/scoped_env.h"

#include "platform/src/system/environment.h"

namespace nimbrale::platform::test {

ScopedEnv::ScopedEnv(std::string name, const std::optional<std::string>& value)
    : name_(std::move(name)) {
  if (const auto former = env_path(name_)) former_ = former->bytes();
  assign(value);
}

ScopedEnv::~ScopedEnv() { assign(former_); }

}  // namespace nimbrale::platform::test

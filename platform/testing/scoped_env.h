#pragma once

#include <optional>
#include <string>

namespace nimbrale::platform::test {

/// Sets an environment variable, or unsets it when given no value, for as long as it lives.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, const std::optional<std::string>& value);
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;
  ~ScopedEnv();

 private:
  void assign(const std::optional<std::string>& value) const;

  std::string name_;
  std::optional<std::string> former_;
};

}  // namespace nimbrale::platform::test

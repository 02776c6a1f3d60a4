#pragma once

#include <cstdint>
#include <string>

namespace nimbrale::platform::test {

/// A service as an administrator's tools see it, in the system's own numbers. It holds no handle
/// between calls, which would keep a deleted service alive. Failures throw.
class ServiceProbe {
 public:
  /// Without the delayed start and the recovery settings, which Wine does not keep.
  struct Registration {
    std::string display_name;
    std::string description;
    std::string command;
    std::string account;
    std::uint32_t type = 0;
    std::uint32_t start_type = 0;
    std::uint32_t error_control = 0;
  };

  struct Status {
    std::uint32_t state = 0;
    std::uint32_t controls_accepted = 0;
    std::uint32_t exit_code = 0;
  };

  explicit ServiceProbe(std::string name) : name_(std::move(name)) {}

  [[nodiscard]] bool exists() const;
  [[nodiscard]] Registration registration() const;
  [[nodiscard]] Status status() const;
  void stop() const;

 private:
  std::string name_;
};

}  // namespace nimbrale::platform::test

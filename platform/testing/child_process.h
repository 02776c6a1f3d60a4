#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/src/system/path.h"

namespace nimbrale::platform::test {

/// The program `name` that was built into the same folder as the running test.
Path built_program(std::string_view name);

/// A program started with the test's environment, and killed with the object. Failures throw.
class ChildProcess {
 public:
  /// The program's output and error output both go to the file `output`.
  ChildProcess(const Path& program, const std::vector<std::string>& arguments, const Path& output);
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();

  [[nodiscard]] std::uint32_t id() const;

  /// None while the program runs. A signal gives 128 plus its number.
  [[nodiscard]] std::optional<int> exit_code();

 private:
  struct Native;
  std::unique_ptr<Native> native_;
};

}  // namespace nimbrale::platform::test

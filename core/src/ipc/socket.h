#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "base/src/result.h"

// Blocking TCP to the loopback address, with limits in real time. Errors are the system's
// descriptions. Each object is for one thread at a time.
namespace nimbrale::ipc {

/// For a whole operation; none to wait for as long as it takes.
using TimeLimit = std::optional<std::chrono::milliseconds>;

class Connection {
 public:
  static TextResult<Connection> open(std::uint16_t port, TimeLimit limit);

  Connection(Connection&&) noexcept;
  ~Connection();

  /// Up to and with the first line feed; less when the peer ends its side or at `longest` bytes.
  /// What follows the line is lost. A line that is not valid UTF-8 is an error.
  TextResult<std::string> read_line(std::size_t longest, TimeLimit limit);
  TextResult<void> write_all(std::string_view bytes, TimeLimit limit);

 private:
  struct Native;
  explicit Connection(std::unique_ptr<Native> native);

  std::unique_ptr<Native> native_;
};

}  // namespace nimbrale::ipc

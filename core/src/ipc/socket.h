#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "base/src/result.h"

// Blocking TCP on the loopback address, with limits in real time. Errors are the system's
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

  /// Ends this side and waits for the peer to end its own. Closing with input still unread resets
  /// the connection, which would cost the peer what was written.
  void finish(TimeLimit limit);

 private:
  friend class Listener;
  struct Native;
  explicit Connection(std::unique_ptr<Native> native);

  std::unique_ptr<Native> native_;
};

class Listener {
 public:
  /// On a free port. `stop` makes its waits fail at once, and those of the connections it gives.
  static TextResult<Listener> open(std::stop_token stop);

  Listener(Listener&&) noexcept;
  ~Listener();

  [[nodiscard]] std::uint16_t port() const;
  TextResult<Connection> accept();

 private:
  struct Native;
  explicit Listener(std::unique_ptr<Native> native);

  std::unique_ptr<Native> native_;
};

}  // namespace nimbrale::ipc

#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "base/src/result.h"
#include "devserver/src/http/connection.h"

namespace nimbrale::devserver {

/// Accepts connections on 127.0.0.1 and serves each on a thread of its own.
/// For one thread at a time.
class Listener {
 public:
  /// The connection is closed when this returns.
  using Serve = std::function<void(Connection&)>;

  /// Port 0 takes a free one.
  Listener(std::uint16_t port, Serve serve);
  ~Listener();

  /// Gives the port, which stays the same from one start to the next.
  TextResult<std::uint16_t> start();

  /// Cuts every connection and waits for its thread.
  void stop();

 private:
  class Acceptor;
  std::unique_ptr<Acceptor> acceptor_;
};

}  // namespace nimbrale::devserver

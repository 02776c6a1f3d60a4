#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <stop_token>

#include "base/src/clock.h"
#include "core/src/backend/backend.h"
#include "core/src/ipc/records.h"
#include "platform/src/system/path.h"

// The service's end of the local channel: TCP on loopback, one request and one reply a connection.
// However many connections are open, the channel holds a bounded number of sockets and threads.
namespace nimbrale::ipc {

/// Called on a thread of its own for each request that carries the right token.
using Handler = std::function<Reply(const Request&)>;

/// The same, told through `caller_gone` when the caller closes its connection before the reply:
/// nobody will read the reply any more.
using CancellableHandler = std::function<Reply(const Request&, const std::stop_token& caller_gone)>;

/// A running channel. Dropping this handle leaves it running until the process ends.
class Server {
 public:
  struct Parts;
  explicit Server(std::shared_ptr<Parts> parts) : parts_(std::move(parts)) {}

  /// Closes the port and waits for the requests that are being handled.
  void shut_down();

 private:
  std::shared_ptr<Parts> parts_;
};

/// Listens on a free port and publishes it, with a new token, in the data folder. The error is
/// the system's description.
TextResult<Server> start_server(std::shared_ptr<Backend> backend, const platform::Path& data_dir);

/// A peer has `patience` to send its request, and as long again to take the reply. A few seconds
/// are plenty on this machine, and a connection that says nothing costs the service meanwhile.
/// The clock tells how long each connection has had.
TextResult<Server> start_server(CancellableHandler handler, const platform::Path& data_dir,
                                std::chrono::milliseconds patience = std::chrono::seconds(5),
                                Clock& clock = system_clock());
TextResult<Server> start_server(Handler handler, const platform::Path& data_dir,
                                std::chrono::milliseconds patience = std::chrono::seconds(5),
                                Clock& clock = system_clock());

void remove_endpoint(const platform::Path& data_dir);

}  // namespace nimbrale::ipc

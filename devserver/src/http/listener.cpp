/*
 * Accepts loopback connections on an event-loop thread and gives each a worker thread that runs
 * serve_. Starting binds the port only if it is not still held, while stopping ends the loop,
 * takes the port again without listening, and only then ends the workers.
 */
#include "devserver/src/http/listener.h"

#include <fmt/core.h>

#include <list>

#include "base/src/thread.h"
#include "devserver/src/http/socket_connection.h"

namespace nimbrale::devserver {

namespace asio = boost::asio;
using asio::ip::tcp;
using boost::system::error_code;

class Listener::Acceptor {
 public:
  Acceptor(std::uint16_t port, Serve serve) : port_(port), serve_(std::move(serve)) {}

  TextResult<std::uint16_t> start() {
    if (thread_) return port_;
    error_code error = socket_.is_open() ? error_code() : bind();
    if (!error) socket_.listen(tcp::acceptor::max_listen_connections, error);
    if (error) return fail(fmt::format("cannot listen on port {}: {}", port_, error.message()));

    // Queued before the loop runs: without pending work, run() would return immediately.
    accept_next();
    // A loop that has run out of work stays stopped until it is restarted, which matters from the
    // second start on.
    io_.restart();
    thread_ = TRY(Thread::start("devserver", [this] { io_.run(); }));
    return port_;
  }

  void stop() {
    if (!thread_) return;
    // Closed on the loop's own thread. The pending accept then finds the socket closed and queues
    // no other, so the loop runs dry and the join returns.
    asio::post(io_, [this] { close(); });
    thread_->join();
    thread_.reset();
    // Bound but not listening: connections are refused, and no other program is given the port.
    // Should this fail, the next start tries again and reports it.
    bind();

    // All are interrupted before the first join, so the workers wind down together rather than one
    // by one.
    for (Worker& worker : workers_) worker.connection->interrupt();
    for (Worker& worker : workers_) worker.thread.join();
    workers_.clear();
  }

 private:
  struct Worker {
    std::shared_ptr<SocketConnection> connection;
    Thread thread;
  };

  error_code bind() {
    error_code error;
    socket_.open(tcp::v4(), error);
    if (!error) socket_.set_option(tcp::acceptor::reuse_address(true), error);
    if (!error) socket_.bind({asio::ip::address_v4::loopback(), port_}, error);
    // A request for port 0 is replaced by the port the system chose, so later binds ask for that
    // same one.
    if (!error) port_ = socket_.local_endpoint(error).port();
    // Leaves the socket closed, which is how the next start knows that it must bind again.
    if (error) close();
    return error;
  }

  void close() {
    error_code ignored;
    socket_.close(ignored);
  }

  void accept_next() {
    // The number is used up only when a worker is started: after two connections the candidate is
    // 3, and stays 3 if the accept fails. The callback's copy of the pointer keeps the socket
    // alive meanwhile.
    auto connection = std::make_shared<SocketConnection>(accepted_ + 1);
    socket_.async_accept(connection->socket(), [this, connection](error_code error) {
      if (!socket_.is_open()) return;
      if (!error) start_worker(connection);
      accept_next();
    });
  }

  void start_worker(const std::shared_ptr<SocketConnection>& connection) {
    ++accepted_;
    // Finished workers are swept out here, so the list does not grow with each past connection.
    workers_.remove_if([](const Worker& worker) { return worker.thread.ended(); });
    error_code ignored;
    // Otherwise TCP may hold back and join small writes, which would blur an answer sent byte by
    // byte.
    connection->socket().set_option(tcp::no_delay(true), ignored);
    auto thread = Thread::start("devserver-client", [this, connection] {
      // Also when a test's hook throws: its client must not be left waiting.
      const auto close = [](SocketConnection* open) { open->close(); };
      const std::unique_ptr<SocketConnection, decltype(close)> closing(connection.get(), close);
      serve_(*connection);
    });
    if (thread) workers_.push_back({connection, std::move(*thread)});
  }

  std::uint16_t port_;
  Serve serve_;
  asio::io_context io_{1};
  tcp::acceptor socket_{io_};
  std::optional<Thread> thread_;

  // These belong to `thread_` while it runs.
  std::list<Worker> workers_;
  int accepted_ = 0;
};

Listener::Listener(std::uint16_t port, Serve serve)
    : acceptor_(std::make_unique<Acceptor>(port, std::move(serve))) {}

// The threads use the Acceptor, so they must have ended before it goes.
Listener::~Listener() { stop(); }

TextResult<std::uint16_t> Listener::start() { return acceptor_->start(); }

void Listener::stop() { acceptor_->stop(); }

}  // namespace nimbrale::devserver

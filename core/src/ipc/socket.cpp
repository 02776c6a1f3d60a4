#include "core/src/ipc/socket.h"

#include <algorithm>
#include <array>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>

#include "base/src/unicode.h"
#include "platform/src/system/error.h"

namespace nimbrale::ipc {
namespace {

namespace asio = boost::asio;
using asio::ip::tcp;
using boost::system::error_code;
using Deadline = std::chrono::steady_clock::time_point;

Deadline deadline_of(TimeLimit limit) {
  return limit ? std::chrono::steady_clock::now() + *limit : Deadline::max();
}

// The library's own text would be in the ANSI code page on Windows.
std::string describe(const error_code& error) {
  return platform::SystemError::from_code(error.value()).text();
}

// The library throws when the system is out of sockets or handles.
template <class Work>
auto catching(Work work) -> decltype(work()) {
  try {
    return work();
  } catch (const boost::system::system_error& refusal) {
    return fail(describe(refusal.code()));
  }
}

// A socket with an event loop of its own, which is how its operations get a time limit.
template <class Socket>
struct TimedSocket {
  explicit TimedSocket(std::stop_token stop) : stop(std::move(stop)) {}

  // Waits for the operation that `start` begins with the given handler, and gives the number of
  // bytes moved: 0 at the end of the input. The socket is closed when the wait is cut short.
  template <class Start>
  TextResult<std::size_t> await(Deadline deadline, Start start) {
    std::optional<error_code> outcome;
    std::size_t moved = 0;
    start([&](const error_code& error, std::size_t count = 0) {
      outcome = error;
      moved = count;
    });
    run_until(deadline);
    if (!outcome) {
      abandon_operation();
      return fail(describe(asio::error::timed_out));
    }
    if (*outcome && *outcome != asio::error::eof) return fail(describe(*outcome));
    return moved;
  }

  void run_until(Deadline deadline) {
    loop.restart();
    const std::stop_callback on_stop(stop, [this] { loop.stop(); });
    loop.run_until(deadline);
  }

  // Its handler and its buffer are on the caller's stack, so it has to end here.
  void abandon_operation() {
    error_code ignored;
    socket.close(ignored);
    loop.restart();
    loop.run();
  }

  std::stop_token stop;
  asio::io_context loop{1};
  Socket socket{loop};
};

}  // namespace

struct Connection::Native : TimedSocket<tcp::socket> {
  using TimedSocket::TimedSocket;

  // Empty at the end of the input.
  TextResult<std::string_view> read_some(std::size_t most, Deadline deadline) {
    const std::size_t count = TRY(await(
        deadline, [&](auto done) { socket.async_read_some(asio::buffer(buffer, most), done); }));
    return std::string_view(buffer.data(), count);
  }

  std::array<char, 8192> buffer{};
};

Connection::Connection(std::unique_ptr<Native> native) : native_(std::move(native)) {}
Connection::Connection(Connection&&) noexcept = default;
Connection::~Connection() = default;

TextResult<Connection> Connection::open(std::uint16_t port, TimeLimit limit) {
  return catching([&]() -> TextResult<Connection> {
    auto native = std::make_unique<Native>(std::stop_token());
    TRY(native->await(deadline_of(limit), [&](auto done) {
      native->socket.async_connect({asio::ip::address_v4::loopback(), port}, done);
    }));
    return Connection(std::move(native));
  });
}

TextResult<std::string> Connection::read_line(std::size_t longest, TimeLimit limit) {
  const Deadline deadline = deadline_of(limit);
  std::string line;
  while (line.size() < longest && !line.ends_with('\n')) {
    const std::string_view piece = TRY(native_->read_some(longest - line.size(), deadline));
    if (piece.empty()) break;
    line += piece.substr(0, std::min(piece.find('\n'), piece.size()) + 1);
  }
  if (!is_valid_utf8(line)) return fail("texte UTF-8 invalide");
  return line;
}

TextResult<void> Connection::write_all(std::string_view bytes, TimeLimit limit) {
  TRY(native_->await(deadline_of(limit), [&](auto done) {
    asio::async_write(native_->socket, asio::buffer(bytes), done);
  }));
  return {};
}

}  // namespace nimbrale::ipc

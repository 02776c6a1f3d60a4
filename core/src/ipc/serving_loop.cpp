#include "core/src/ipc/serving_loop.h"

#include <algorithm>
#include <array>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <exception>
#include <list>
#include <utility>

#include "base/src/log.h"
#include "base/src/unicode.h"
#include "platform/src/system/error.h"

namespace nimbrale::ipc {
namespace {

namespace asio = boost::asio;
using asio::ip::tcp;
using boost::system::error_code;

constexpr log::Target kLog{"nimbrale_core::ipc"};
constexpr std::chrono::milliseconds kPauseAfterFailure{100};
constexpr std::string_view kTooMany = "trop de connexions ouvertes";

// The library's own text would be in the ANSI code page on Windows.
std::string describe(const error_code& error) {
  return platform::SystemError::from_code(error.value()).text();
}

}  // namespace

struct ServingLoop::Native {
  Native(const ServingLimits& limits, Clock& clock, LineHandler handler)
      : limits(limits), clock(clock), handler(std::move(handler)) {}

  struct Listed {
    std::shared_ptr<Peer> peer;
    Clock::Instant since;
  };

  void accept_next();
  void admit(tcp::socket socket);
  bool make_room(bool may_refuse);
  void list(const std::shared_ptr<Peer>& peer);
  void list_again(const Peer& peer);
  void unlist(const Peer& peer);

  const ServingLimits limits;
  Clock& clock;
  const LineHandler handler;
  asio::io_context loop{1};
  tcp::acceptor acceptor{loop};
  asio::steady_timer pause{loop};
  std::uint16_t port = 0;
  /// Oldest first. Those being handled are not here: their number is the handler's to bound.
  std::list<Listed> open;
};

/// One connection: it reads its line, waits for the reply, writes it and ends, each step but the
/// wait within the patience. Its first line may be answered at once and followed by a second.
/// Everything but `post_*` runs on the loop's thread.
class Peer : public std::enable_shared_from_this<Peer> {
 public:
  Peer(ServingLoop::Native& owner, tcp::socket socket)
      : owner_(owner), socket_(std::move(socket)), timer_(socket_.get_executor()) {}

  void begin() {
    arm();
    read_line();
  }

  void post_reply(std::string bytes) {
    asio::post(socket_.get_executor(),
               [self = shared_from_this(), bytes = std::move(bytes)]() mutable {
                 self->reply(std::move(bytes));
               });
  }

  void post_close() {
    asio::post(socket_.get_executor(), [self = shared_from_this()] { self->close(); });
  }

  void close() {
    if (closed_) return;
    closed_ = true;
    disarm();
    error_code ignored;
    socket_.close(ignored);
    owner_.unlist(*this);
  }

  void fail(std::string_view why) {
    if (closed_) return;
    kLog.debug("commande locale interrompue : {}", why);
    close();
  }

  [[nodiscard]] bool on_first_line() const { return lines_ == 1; }

  void reply_and_read_on(std::string bytes) {
    reading_on_ = true;
    owner_.list_again(*this);
    reply_ = std::move(bytes);
    arm();
    asio::async_write(socket_, asio::buffer(reply_),
                      [self = shared_from_this()](const error_code& error, std::size_t) {
                        if (self->closed_) return;
                        if (error) return self->fail(describe(error));
                        self->read_line();
                      });
  }

  void when_abandoned(std::function<void()> then) { abandoned_ = std::move(then); }

 private:
  void read_line() {
    const std::size_t most = std::min(buffer_.size(), owner_.limits.longest_line - line_.size());
    socket_.async_read_some(
        asio::buffer(buffer_.data(), most),
        [self = shared_from_this()](const error_code& error, std::size_t count) {
          self->take_piece(error, count);
        });
  }

  void take_piece(const error_code& error, std::size_t count) {
    if (closed_) return;
    if (error && error != asio::error::eof) return fail(describe(error));
    input_ended_ = error == asio::error::eof;
    const std::string_view piece(buffer_.data(), count);
    line_ += piece.substr(0, std::min(piece.find('\n'), piece.size()) + 1);
    if (input_ended_ || line_.ends_with('\n') || line_.size() >= owner_.limits.longest_line) {
      return hand_over();
    }
    read_line();
  }

  void hand_over() {
    disarm();
    if (!is_valid_utf8(line_)) return fail("texte UTF-8 invalide");
    ++lines_;
    reading_on_ = false;
    owner_.handler(std::exchange(line_, {}), ReplySlot(shared_from_this()));
    if (reading_on_ || closed_) return;
    owner_.unlist(*this);
    // A peer that has ended its side may still wait for the reply; any other end means that
    // nobody does.
    if (!input_ended_) watch();
  }

  void reply(std::string bytes) {
    if (closed_) return;
    abandoned_ = nullptr;
    owner_.list(shared_from_this());
    reply_ = std::move(bytes);
    arm();
    asio::async_write(
        socket_, asio::buffer(reply_),
        [self = shared_from_this()](const error_code& error, std::size_t) { self->end(error); });
  }

  // Closing with input still unread would reset the connection, which could cost the peer the
  // reply: the rest of its input is read and dropped until it ends its side.
  void end(const error_code& written) {
    if (closed_) return;
    if (written) return fail(describe(written));
    ending_ = true;
    error_code ignored;
    socket_.shutdown(tcp::socket::shutdown_send, ignored);
    if (!watching_) watch();
  }

  // Reads and drops what the peer sends after its line, until it ends its side: before the reply
  // that means that it has given up waiting, after it that the exchange is over.
  void watch() {
    watching_ = true;
    socket_.async_read_some(asio::buffer(buffer_),
                            [self = shared_from_this()](const error_code& error, std::size_t) {
                              if (self->closed_) return;
                              if (!error) return self->watch();
                              if (!self->ending_) {
                                if (auto then = std::exchange(self->abandoned_, nullptr)) then();
                              }
                              self->close();
                            });
  }

  void arm() {
    timer_.expires_after(owner_.limits.patience);
    timer_.async_wait([self = shared_from_this(), armed = ++armed_](const error_code& error) {
      if (error || armed != self->armed_) return;
      if (self->ending_) return self->close();
      self->fail(describe(asio::error::timed_out));
    });
  }

  // A handler that was already due when the timer is cancelled still runs: it must see that it
  // comes too late.
  void disarm() {
    ++armed_;
    timer_.cancel();
  }

  ServingLoop::Native& owner_;
  tcp::socket socket_;
  asio::steady_timer timer_;
  bool ending_ = false;
  bool closed_ = false;
  bool input_ended_ = false;
  bool reading_on_ = false;
  bool watching_ = false;
  unsigned lines_ = 0;
  unsigned armed_ = 0;
  std::function<void()> abandoned_;
  std::string line_;
  std::string reply_;
  std::array<char, 8192> buffer_{};
};

void ServingLoop::Native::accept_next() {
  acceptor.async_accept([this](const error_code& error, tcp::socket socket) {
    if (error == asio::error::operation_aborted) return;
    if (!error) {
      admit(std::move(socket));
      return accept_next();
    }
    // What the system lacks now, it would still lack at once.
    pause.expires_after(kPauseAfterFailure);
    pause.async_wait([this](const error_code& cut) {
      if (!cut) accept_next();
    });
  });
}

void ServingLoop::Native::admit(tcp::socket socket) {
  if (!make_room(true)) {
    kLog.debug("commande locale interrompue : {}", kTooMany);
    error_code ignored;
    socket.close(ignored);
    return;
  }
  const auto peer = std::make_shared<Peer>(*this, std::move(socket));
  list(peer);
  peer->begin();
}

// A flood of new connections must not cut those that came before it: it is its own that go.
bool ServingLoop::Native::make_room(bool may_refuse) {
  while (!open.empty() && open.size() >= limits.most_open) {
    if (clock.monotonic() - open.front().since < limits.fair_time) return !may_refuse;
    const std::shared_ptr<Peer> oldest = open.front().peer;
    oldest->fail(kTooMany);
  }
  return true;
}

// A reply is never refused: the handler bounds how many there are.
void ServingLoop::Native::list(const std::shared_ptr<Peer>& peer) {
  make_room(false);
  open.push_back({peer, clock.monotonic()});
}

void ServingLoop::Native::list_again(const Peer& peer) {
  const auto listed = std::find_if(open.begin(), open.end(),
                                   [&](const Listed& entry) { return entry.peer.get() == &peer; });
  if (listed == open.end()) return;
  auto entry = std::move(*listed);
  open.erase(listed);
  entry.since = clock.monotonic();
  open.push_back(std::move(entry));
}

void ServingLoop::Native::unlist(const Peer& peer) {
  std::erase_if(open, [&](const Listed& listed) { return listed.peer.get() == &peer; });
}

ReplySlot::~ReplySlot() {
  if (peer_) peer_->post_close();
}

void ReplySlot::send(std::string bytes) && {
  std::exchange(peer_, nullptr)->post_reply(std::move(bytes));
}

bool ReplySlot::may_read_on() const { return peer_->on_first_line(); }

void ReplySlot::send_and_read_on(std::string bytes) && {
  std::exchange(peer_, nullptr)->reply_and_read_on(std::move(bytes));
}

void ReplySlot::when_abandoned(std::function<void()> then) {
  peer_->when_abandoned(std::move(then));
}

TextResult<std::unique_ptr<ServingLoop>> ServingLoop::open(const ServingLimits& limits,
                                                           Clock& clock, LineHandler handler) {
  try {
    auto native = std::make_unique<Native>(limits, clock, std::move(handler));
    // Step by step: the library's shorthand allows address reuse, with which another Windows
    // process could take over the port.
    tcp::acceptor& acceptor = native->acceptor;
    acceptor.open(tcp::v4());
    acceptor.bind({asio::ip::address_v4::loopback(), 0});
    acceptor.listen();
    native->port = acceptor.local_endpoint().port();
    native->accept_next();
    return std::make_unique<ServingLoop>(std::move(native));
  } catch (const boost::system::system_error& refusal) {
    return fail(describe(refusal.code()));
  }
}

ServingLoop::ServingLoop(std::unique_ptr<Native> native) : native_(std::move(native)) {}

ServingLoop::~ServingLoop() = default;

std::uint16_t ServingLoop::port() const { return native_->port; }

void ServingLoop::run(const std::stop_token& stop) {
  {
    const std::stop_callback on_stop(stop, [this] { native_->loop.stop(); });
    // A handler that throws costs its own connection only; the loop goes on.
    for (bool stopped = false; !stopped;) {
      try {
        native_->loop.run();
        stopped = true;
      } catch (const std::exception& error) {
        kLog.error("canal local : {}", error.what());
      }
    }
  }
  error_code ignored;
  native_->acceptor.close(ignored);
  for (const auto& listed : std::list(native_->open)) listed.peer->close();
}

}  // namespace nimbrale::ipc

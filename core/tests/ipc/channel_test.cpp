/*
 * Exercises the local channel between the window and the service over real loopback sockets. A
 * server publishes its port and token in ipc.json; a client reads them, has the service prove
 * itself with a challenge, and only then sends its request with the token. The fixture starts
 * servers with small handlers and speaks to them either through the real client or with raw bytes.
 * The tests cover bad input, floods of idle connections, programs posing as the service, the limit
 * on slow requests, and timeouts.
 */
#include <gmock/gmock.h>

#include <array>
#include <atomic>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/write.hpp>
#include <future>
#include <nlohmann/json.hpp>
#include <vector>

#include "core/src/ipc/client.h"
#include "core/src/ipc/proof.h"
#include "core/src/ipc/server.h"
#include "core/src/ipc/socket.h"
#include "platform/src/system/error.h"
#include "platform/src/system/random.h"
#include "platform/testing/disk.h"
#include "platform/testing/process_census.h"
#include "platform/testing/unreadable.h"
#include "tests/support/expect.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_clock.h"

namespace nimbrale::ipc {
namespace {

using namespace std::chrono_literals;
using testing::Contains;
using testing::Each;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

namespace asio = boost::asio;
using asio::ip::tcp;

// Given wherever no timeout is expected, so that a slow machine does not fail a test.
constexpr auto kLongEnough = 60s;
// Counts the newline: a line of exactly this many bytes is still answered.
constexpr std::size_t kLongestLine = 1'048'576;
constexpr std::string_view kTooMany = "trop de connexions ouvertes";

/// A program of another account that listens on the port of a service that has gone, and answers
/// each line that it hears as it likes; with nothing, it hangs up.
class Impostor {
 public:
  using Answer = std::function<std::string(const std::string& line)>;

  // Takes over a port that was in use a moment ago, hence reuse_address. The first accept is
  // queued before the thread starts, because run() returns at once when the loop has no work.
  Impostor(std::uint16_t port, Answer answer) : answer_(std::move(answer)) {
    acceptor_.open(tcp::v4());
    acceptor_.set_option(tcp::acceptor::reuse_address(true));
    acceptor_.bind({asio::ip::address_v4::loopback(), port});
    acceptor_.listen();
    accept();
    thread_ = std::jthread([this] { loop_.run(); });
  }
  Impostor(const Impostor&) = delete;
  Impostor& operator=(const Impostor&) = delete;
  // Stopping the loop makes run() return, so that the thread can then be joined by its own
  // destructor.
  ~Impostor() { loop_.stop(); }

  [[nodiscard]] std::vector<std::string> heard() const { return heard_.copy(); }

 private:
  // One connection with its buffers. The pending handler shares ownership of it, which keeps the
  // buffers alive during a read or write; when no handler is left, the socket closes.
  struct Visit {
    tcp::socket socket;
    std::string input;
    std::string output;
  };

  void accept() {
    acceptor_.async_accept([this](const boost::system::error_code& error, tcp::socket socket) {
      if (error) return;
      listen(std::make_shared<Visit>(Visit{std::move(socket), {}, {}}));
      accept();
    });
  }

  // Reads one line, answers it and waits for the next. A read may bring in bytes past the newline,
  // so only the line itself is taken out and the rest stays for the next round.
  void listen(const std::shared_ptr<Visit>& visit) {
    asio::async_read_until(visit->socket, asio::dynamic_buffer(visit->input), '\n',
                           [this, visit](const boost::system::error_code& error, std::size_t size) {
                             if (error) return;
                             const std::string line = visit->input.substr(0, size);
                             visit->input.erase(0, size);
                             heard_.access()->push_back(line);
                             visit->output = answer_(line);
                             // Returning without a new read or write drops the last owner of the
                             // visit, and that is how the impostor hangs up.
                             if (visit->output.empty()) return;
                             asio::async_write(
                                 visit->socket, asio::buffer(visit->output),
                                 [this, visit](const boost::system::error_code& cut, std::size_t) {
                                   if (!cut) listen(visit);
                                 });
                           });
  }

  const Answer answer_;
  // Filled by the loop's thread while the test reads it, hence the guard and the copy in heard().
  Guarded<std::vector<std::string>> heard_;
  asio::io_context loop_;
  tcp::acceptor acceptor_{loop_};
  // Declared last so that it is destroyed, and thus joined, before the loop, the acceptor and the
  // list that its handlers use.
  std::jthread thread_;
};

class Channel : public testing::Test {
 protected:
  // The handler counts in handled_ and the server may use clock_, so it is shut down while the
  // members are still there.
  ~Channel() override {
    if (server_) server_->shut_down();
  }

  // Starts a server that echoes each request as its answer, after shutting down any former one.
  // The endpoint is read again because a new start publishes a new token.
  void start(std::chrono::milliseconds patience = kLongEnough, Clock& clock = system_clock()) {
    if (server_) server_->shut_down();
    const auto echo = [this](const Request& request) {
      ++handled_;
      return request_value(request);
    };
    server_ = must(start_server(echo, dir_.path(), patience, clock));
    endpoint_ = must(read_endpoint(dir_.read("ipc.json")));
  }

  /// Connections that say nothing, as many programs may open.
  void open_idle(std::vector<tcp::socket>& idle, std::size_t count) {
    for (std::size_t n = 0; n < count; ++n) {
      idle.emplace_back(loop_).connect({asio::ip::address_v4::loopback(), endpoint_.port});
    }
  }

  // The service logs one such line for each connection that it closes to make room, so the count
  // tells how far it has got through a flood.
  [[nodiscard]] std::size_t too_many_lines() const {
    const auto lines = log_.lines();
    return std::count_if(lines.begin(), lines.end(),
                         [](const std::string& line) { return line.ends_with(kTooMany); });
  }

  [[nodiscard]] Connection connect() const {
    return must(Connection::open(endpoint_.port, kLongEnough));
  }

  // Sends raw bytes on a fresh connection and reads one line back. An empty result means that the
  // service closed without an answer.
  [[nodiscard]] std::string exchange(const std::string& bytes) const {
    Connection connection = connect();
    must(connection.write_all(bytes, kLongEnough));
    return must(connection.read_line(std::string::npos, kLongEnough));
  }

  static std::string line_with(const std::string& token) {
    return must(envelope_text({token, Request::State{}})) + "\n";
  }

  TempDir dir_;
  LogCapture log_;
  // The server may read it until it is shut down.
  TestClock clock_;
  // Needed to create the idle sockets; nothing runs it, as they are used with blocking calls.
  asio::io_context loop_;
  std::atomic<int> handled_ = 0;
  std::optional<Server> server_;
  Endpoint endpoint_;
};

TEST_F(Channel, HandlesNothingWithoutTheCurrentToken) {
  start();
  const std::string former = endpoint_.token;
  start();
  const std::string token = endpoint_.token;
  EXPECT_EQ(token.size(), 64);
  EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos);

  // The former token, an empty one, one too short, one too long, and two of the right length with
  // a single wrong character at either end.
  for (const std::string& wrong : {former, std::string(), token.substr(0, 63), token + "0",
                                   token.substr(0, 63) + "x", "x" + token.substr(1)}) {
    EXPECT_EQ(exchange(line_with(wrong)), "{\"err\":\"accès refusé\"}\n");
  }
  EXPECT_EQ(handled_, 0);

  // Two requests in one go get one answer: a connection serves a single request. Shutting down
  // before reading the count leaves no time for a second one to be handled later.
  EXPECT_EQ(exchange(line_with(token) + line_with(token)), "{\"ok\":{\"cmd\":\"state\"}}\n");
  server_->shut_down();
  EXPECT_EQ(handled_, 1);
  EXPECT_THAT(log_.lines(), Contains("INFO nimbrale_core::ipc: canal local prêt (port " +
                                     std::to_string(endpoint_.port) + ")"));
  EXPECT_THAT(log_.lines(), Each(Not(HasSubstr(token))));
}

TEST_F(Channel, AnswersBadLinesAndGoesOnServing) {
  start();
  const std::string good = line_with(endpoint_.token);
  const auto padded_to = [&](std::size_t size) {
    // Widens a good line to the given size with spaces after its opening brace, so that only its
    // length can be at fault. The newline is part of that size.
    return "{" + std::string(size - good.size(), ' ') + good.substr(1);
  };
  // The brackets stay under the length limit and so test nesting alone. The first padded line is 2
  // bytes too long because a cut at the limit then takes the closing brace as well as the newline;
  // with 1 byte too many, only the newline would go.
  const std::pair<std::string, std::string> cases[] = {
      {"\n", "EOF while parsing a value"},
      {"GET / HTTP/1.1\r\n\r\n", "syntax error"},
      {std::string(900'000, '[') + "\n", "recursion limit exceeded"},
      {padded_to(kLongestLine + 2), "EOF while parsing an object"},
      {padded_to(3 * kLongestLine), "EOF while parsing an object"},
  };
  for (const auto& [line, fault] : cases) {
    EXPECT_THAT(exchange(line), StartsWith("{\"err\":\"commande illisible : " + fault));
  }
  // A line that is not valid UTF-8 gets no answer at all, not even an error.
  EXPECT_EQ(exchange("\"\xFF\"\n"), "");
  EXPECT_EQ(handled_, 0);
  EXPECT_THAT(exchange(padded_to(kLongestLine)), StartsWith("{\"ok\":"));
}

TEST_F(Channel, IsNotHeldUpByPeersThatStaySilentOrHangUp) {
  start();
  // Named so that it stays open to the end, whereas the temporaries below hang up at once: before
  // a byte, in the middle of a line, and before reading the answer.
  const Connection silent = connect();
  (void)connect();
  must(connect().write_all("{\"req\":", kLongEnough));
  must(connect().write_all(line_with(endpoint_.token), kLongEnough));
  EXPECT_EQ(must(call(dir_.path(), Request::Trash{3}, system_clock())).at("id"), 3);
}

// A program of any account on this machine can open connections and say nothing. The bounds are
// those of correctness: without them the service would run out of descriptors. The clock of the
// test tells the connections' ages, and moves as the window pauses between its attempts.
TEST_F(Channel, HoldsABoundedNumberOfConnectionsAndStillAnswersTheWindow) {
  start(kLongEnough, clock_);
  // Both counts are taken once the server runs, so that they include what it needs when idle.
  const std::size_t threads = platform::test::thread_count();
  const std::size_t handles = platform::test::handle_count();
  std::vector<tcp::socket> idle;

  // Totals, not additions: the second round opens 100 more. The window's call must get through in
  // each.
  for (const std::size_t held : {300, 400}) {
    open_idle(idle, held - idle.size());
    EXPECT_EQ(must(call(dir_.path(), Request::State{}, clock_)), Json({{"cmd", "state"}})) << held;
  }

  EXPECT_LE(platform::test::thread_count(), threads + 2);
  // The test's own ends of the connections live in this process too, hence idle.size(). The 100
  // left over would not cover the service's ends if it kept all 400.
  EXPECT_LE(platform::test::handle_count(), handles + idle.size() + 100);
  // It has made room by closing those that waited longest.
  idle.front().non_blocking(true);
  std::array<char, 1> byte{};
  boost::system::error_code closed;
  // The socket does not block, so a connection still open would give another error here instead of
  // hanging the test.
  idle.front().read_some(asio::buffer(byte), closed);
  EXPECT_EQ(closed, asio::error::eof);
  EXPECT_THAT(log_.lines(), Contains("DEBUG nimbrale_core::ipc: commande locale interrompue : " +
                                     std::string(kTooMany)));
}

// A window on a loaded computer may pause between its connection and its line.
TEST_F(Channel, AFloodOfNewConnectionsCutsItsOwnAndNotTheWindow) {
  start(kLongEnough, clock_);
  std::vector<tcp::socket> flood;
  // These 63 and the window make 64 connections. The next 100 must cost 100 closures, which leaves
  // 64 again, with the window among them. The clock stands still, so no connection grows old
  // meanwhile.
  open_idle(flood, 63);
  Connection window = connect();
  open_idle(flood, 100);
  // The window speaks only after the service has dealt with the whole flood; sooner, the test
  // would prove nothing.
  ASSERT_TRUE(eventually([&] { return too_many_lines() >= 100; }));

  must(window.write_all(line_with(endpoint_.token), kLongEnough));
  EXPECT_EQ(must(window.read_line(std::string::npos, kLongEnough)),
            "{\"ok\":{\"cmd\":\"state\"}}\n");
}

TEST_F(Channel, TheWindowTriesAgainOnceTheFloodHasHadItsFairTime) {
  start(kLongEnough, clock_);
  std::vector<tcp::socket> flood;
  // With 64 idle connections of the same age, the window is the newcomer that gets cut.
  open_idle(flood, 64);
  // Runs on another thread because the call sleeps on the test's clock until the test moves it.
  auto state =
      std::async(std::launch::async, [&] { return call(dir_.path(), Request::State{}, clock_); });
  ASSERT_TRUE(eventually([&] { return clock_.sleepers() == 1; }));
  EXPECT_EQ(handled_, 0);

  // One second both wakes the window for its next attempt and makes the idle connections old
  // enough to give way to it.
  clock_.advance(1s);
  EXPECT_EQ(must(state.get()), Json({{"cmd", "state"}}));
}

TEST_F(Channel, TheWindowTellsAnImpostorNothingAndBelievesNothingOfIt) {
  start();
  const Endpoint former = endpoint_;
  // As a crash leaves it: the port is free and the endpoint is still published.
  server_->shut_down();
  server_.reset();
  const TempDir elsewhere;
  // A genuine service on another port with another token, for the impostor that relays.
  Server live = must(start_server(request_value, elsewhere.path()));
  const Endpoint live_endpoint = must(read_endpoint(elsewhere.read("ipc.json")));

  const std::string_view forged_state =
      R"({"ok":{"overall":{"level":"ok","title":"Tous vos dossiers sont protégés"}}})"
      "\n";
  const std::string not_the_service = "le programme qui répond n'est pas le service Nimbrale";
  // In turn: an answer made up in advance, a random proof of the right form, a genuine proof
  // fetched from the other service, and silence. The relayed proof fails because a proof is bound
  // to the token and port of the service that made it.
  const std::pair<Impostor::Answer, std::string> impostors[] = {
      {[&](const std::string&) { return std::string(forged_state); }, not_the_service},
      {[](const std::string&) { return proof_text({platform::random_hex(32)}) + "\n"; },
       not_the_service},
      {[&](const std::string& line) {
         Connection relay = must(Connection::open(live_endpoint.port, kLongEnough));
         must(relay.write_all(line, kLongEnough));
         return must(relay.read_line(std::string::npos, kLongEnough));
       },
       not_the_service},
      {[](const std::string&) { return std::string(); }, "le service Nimbrale ne répond pas"},
  };
  for (const auto& [answer, error] : impostors) {
    const Impostor impostor(former.port, answer);
    TestClock clock;
    EXPECT_EQ(must_fail(call(dir_.path(), Request::State{}, clock)), error);
    EXPECT_THAT(impostor.heard(), Each(StartsWith("{\"challenge\":")));
    EXPECT_THAT(impostor.heard(), Each(Not(HasSubstr(former.token))));
    // Each() also holds for an empty list, so this makes sure that the impostor was spoken to at
    // all.
    EXPECT_THAT(impostor.heard(), Not(testing::IsEmpty()));
  }
  live.shut_down();
}

// Those that may wait for the cloud take their places; the window's state never waits for one.
TEST_F(Channel, AQuickRequestAlwaysFindsRoomAndACallerThatLeavesGivesUpItsPlace) {
  std::atomic<bool> released = false;
  // State is answered at once; anything else is held until released, like a request that waits for
  // the cloud.
  server_ = must(start_server(
      [&](const Request& request) -> Reply {
        if (request.is<Request::State>()) return request_value(request);
        ++handled_;
        return Json(eventually([&] { return released.load(); }));
      },
      dir_.path()));
  endpoint_ = must(read_endpoint(dir_.read("ipc.json")));
  const std::string restore = must(envelope_text({endpoint_.token, Request::Restore{1, "", {}}}));
  constexpr int kMost = 32;
  std::vector<Connection> callers;
  for (int n = 0; n < kMost; ++n) {
    must(callers.emplace_back(connect()).write_all(restore + "\n", kLongEnough));
  }
  // All 32 must be inside the handler before the next one is sent, or that one might still find a
  // place.
  ASSERT_TRUE(eventually([&] { return handled_ == kMost; }));

  EXPECT_EQ(exchange(restore + "\n"),
            "{\"err\":\"le service Nimbrale est occupé, nouvel essai plus tard\"}\n");
  EXPECT_EQ(must(call(dir_.path(), Request::State{}, system_clock())), Json({{"cmd", "state"}}));

  // The service learns that they have gone soon after, not at once.
  callers.clear();
  // Keeps each new caller connected, since one that hung up would give up its place. Attempts go
  // on until a 33rd request reaches the handler.
  std::vector<Connection> later;
  EXPECT_TRUE(eventually([&] {
    must(later.emplace_back(connect()).write_all(restore + "\n", kLongEnough));
    return eventually([&] { return handled_ > kMost; }, 1s);
  }));
  released = true;
  // The handler refers to released, a local that goes before the fixture does, so the server must
  // stop here.
  server_->shut_down();
}

TEST_F(Channel, ClosesASilentConnectionUnanswered) {
  // The patience of 50 ms runs out on the unfinished line just as on silence.
  start(50ms);
  EXPECT_EQ(exchange("{"), "");
  server_->shut_down();
  EXPECT_THAT(log_.lines(),
              Contains(StartsWith("DEBUG nimbrale_core::ipc: commande locale interrompue : ")));
}

TEST_F(Channel, DoesNotStartWhereItCannotPublishItself) {
  EXPECT_FALSE(start_server(request_value, dir_.at("missing")));
}

TEST_F(Channel, TheClientTellsWhyItCannotReachTheService) {
  const auto error = [&](const Request& request = {}) {
    return must_fail(call(dir_.path(), request, system_clock()));
  };
  dir_.write("ipc.json", "");
  EXPECT_EQ(error(), "le service Nimbrale n'a pas encore démarré");
  if (platform::test::Unreadable::kKind == platform::SystemError::Kind::PermissionDenied) {
    const platform::test::Unreadable forbidden(dir_.at("ipc.json"));
    EXPECT_EQ(error(), "lancez Nimbrale Serveur en tant qu'administrateur");
  }

  start();
  // This fails in the client, since such a path cannot be written as JSON text.
  EXPECT_EQ(error(Request::AddFolder{platform::Path(platform::test::non_unicode_name())}),
            "path contains invalid UTF-8 characters");
  // Nobody can listen there, whereas a port just freed may be taken by another test.
  dir_.write("ipc.json", endpoint_text({0, "t"}));
  EXPECT_EQ(error(), "le service Nimbrale ne répond pas");
  remove_endpoint(dir_.path());
  EXPECT_EQ(error(), "le service Nimbrale n'est pas démarré");
}

// The caller whose handler threw gets an answer that it cannot read; the same server then goes on
// to answer the next request.
TEST_F(Channel, AHandlerThatThrowsCostsOnlyItsOwnAnswer) {
  server_ = must(start_server(
      [](const Request& request) -> Reply {
        if (request.is<Request::Logout>()) throw std::runtime_error("panne");
        return fail("refus");
      },
      dir_.path()));
  EXPECT_EQ(must_fail(call(dir_.path(), Request::Logout{}, system_clock())),
            "réponse du service illisible");
  EXPECT_EQ(must_fail(call(dir_.path(), Request::State{}, system_clock())), "refus");
}

TEST_F(Channel, TheClientGivesUpOnTheStateButWaitsForARestore) {
  std::atomic<bool> released = false;
  server_ = must(start_server(
      [&](const Request&) {
        ++handled_;
        return Json(eventually([&] { return released.load(); }));
      },
      dir_.path()));
  constexpr auto kPatience = 200ms;
  // The restore must outlast the patience of 200 ms that ends the state request, so it waits on a
  // thread of its own until the test releases it.
  auto restore = std::async(std::launch::async, [&] {
    return call(dir_.path(), Request::Restore{1, "", {}}, system_clock(), kPatience);
  });
  EXPECT_TRUE(eventually([&] { return handled_ == 1; }));

  EXPECT_THAT(must_fail(call(dir_.path(), Request::State{}, system_clock(), kPatience)),
              StartsWith("réponse du service interrompue : "));
  released = true;
  EXPECT_EQ(must(restore.get()), true);
  server_->shut_down();
}

}  // namespace
}  // namespace nimbrale::ipc

#include <gmock/gmock.h>

#include <array>
#include <atomic>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <future>
#include <nlohmann/json.hpp>
#include <vector>

#include "core/src/ipc/client.h"
#include "core/src/ipc/server.h"
#include "core/src/ipc/socket.h"
#include "platform/src/system/error.h"
#include "platform/testing/disk.h"
#include "platform/testing/process_census.h"
#include "platform/testing/unreadable.h"
#include "tests/support/expect.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"

namespace nimbrale::ipc {
namespace {

using namespace std::chrono_literals;
using testing::Contains;
using testing::Each;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

constexpr auto kLongEnough = 60s;
constexpr std::size_t kLongestLine = 1'048'576;

class Channel : public testing::Test {
 protected:
  ~Channel() override {
    if (server_) server_->shut_down();
  }

  void start(std::chrono::milliseconds patience = kLongEnough) {
    if (server_) server_->shut_down();
    const auto echo = [this](const Request& request) {
      ++handled_;
      return request_value(request);
    };
    server_ = must(start_server(echo, dir_.path(), patience));
    endpoint_ = must(read_endpoint(dir_.read("ipc.json")));
  }

  [[nodiscard]] Connection connect() const {
    return must(Connection::open(endpoint_.port, kLongEnough));
  }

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

  for (const std::string& wrong : {former, std::string(), token.substr(0, 63), token + "0",
                                   token.substr(0, 63) + "x", "x" + token.substr(1)}) {
    EXPECT_EQ(exchange(line_with(wrong)), "{\"err\":\"accès refusé\"}\n");
  }
  EXPECT_EQ(handled_, 0);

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
    return "{" + std::string(size - good.size(), ' ') + good.substr(1);
  };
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
  EXPECT_EQ(exchange("\"\xFF\"\n"), "");
  EXPECT_EQ(handled_, 0);
  EXPECT_THAT(exchange(padded_to(kLongestLine)), StartsWith("{\"ok\":"));
}

TEST_F(Channel, IsNotHeldUpByPeersThatStaySilentOrHangUp) {
  start();
  const Connection silent = connect();
  (void)connect();
  must(connect().write_all("{\"req\":", kLongEnough));
  must(connect().write_all(line_with(endpoint_.token), kLongEnough));
  EXPECT_EQ(must(call(dir_.path(), Request::Trash{3})).at("id"), 3);
}

// A program of any account on this machine can open connections and say nothing. The bounds are
// those of correctness: without them the service would run out of descriptors.
TEST_F(Channel, HoldsABoundedNumberOfConnectionsAndStillAnswersTheWindow) {
  start();
  const std::size_t threads = platform::test::thread_count();
  const std::size_t handles = platform::test::handle_count();
  boost::asio::io_context loop;
  std::vector<boost::asio::ip::tcp::socket> idle;
  const auto answers_in_a_second = [&] {
    const auto asked = std::chrono::steady_clock::now();
    const Reply state = call(dir_.path(), Request::State{}, 1s);
    return state && std::chrono::steady_clock::now() - asked < 1s;
  };

  for (const int held : {300, 400}) {
    while (std::ssize(idle) < held) {
      idle.emplace_back(loop).connect({boost::asio::ip::address_v4::loopback(), endpoint_.port});
    }
    EXPECT_TRUE(answers_in_a_second()) << held;
  }

  EXPECT_LE(platform::test::thread_count(), threads + 2);
  EXPECT_LE(platform::test::handle_count(), handles + idle.size() + 100);
  // It has made room by closing those that waited longest.
  idle.front().non_blocking(true);
  std::array<char, 1> byte{};
  boost::system::error_code closed;
  idle.front().read_some(boost::asio::buffer(byte), closed);
  EXPECT_EQ(closed, boost::asio::error::eof);
  EXPECT_THAT(log_.lines(), Contains("DEBUG nimbrale_core::ipc: commande locale interrompue : "
                                     "trop de connexions ouvertes"));
}

TEST_F(Channel, HandlesABoundedNumberOfRequestsAtOnce) {
  std::atomic<bool> released = false;
  server_ = must(start_server(
      [&](const Request&) {
        ++handled_;
        return Json(eventually([&] { return released.load(); }));
      },
      dir_.path()));
  constexpr int kMost = 32;
  std::vector<std::future<Reply>> restores;
  restores.reserve(kMost);
  for (int n = 0; n < kMost; ++n) {
    restores.push_back(std::async(std::launch::async, [&] {
      return call(dir_.path(), Request::Restore{1, "", {}});
    }));
  }
  ASSERT_TRUE(eventually([&] { return handled_ == kMost; }));

  EXPECT_EQ(must_fail(call(dir_.path(), Request::State{})),
            "le service Nimbrale est occupé, nouvel essai plus tard");
  released = true;
  for (auto& restore : restores) EXPECT_EQ(must(restore.get()), true);
  EXPECT_EQ(must(call(dir_.path(), Request::State{})), true);
  server_->shut_down();
}

TEST_F(Channel, ClosesASilentConnectionUnanswered) {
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
    return must_fail(call(dir_.path(), request));
  };
  dir_.write("ipc.json", "");
  EXPECT_EQ(error(), "le service Nimbrale n'a pas encore démarré");
  if (platform::test::Unreadable::kKind == platform::SystemError::Kind::PermissionDenied) {
    const platform::test::Unreadable forbidden(dir_.at("ipc.json"));
    EXPECT_EQ(error(), "lancez Nimbrale Serveur en tant qu'administrateur");
  }

  start();
  EXPECT_EQ(error(Request::AddFolder{platform::Path(platform::test::non_unicode_name())}),
            "path contains invalid UTF-8 characters");
  // Nobody can listen there, whereas a port just freed may be taken by another test.
  dir_.write("ipc.json", endpoint_text({0, "t"}));
  EXPECT_EQ(error(), "le service Nimbrale ne répond pas");
  remove_endpoint(dir_.path());
  EXPECT_EQ(error(), "le service Nimbrale n'est pas démarré");
}

TEST_F(Channel, AHandlerThatThrowsCostsOnlyItsOwnAnswer) {
  server_ = must(start_server(
      [](const Request& request) -> Reply {
        if (request.is<Request::Logout>()) throw std::runtime_error("panne");
        return fail("refus");
      },
      dir_.path()));
  EXPECT_EQ(must_fail(call(dir_.path(), Request::Logout{})), "réponse du service illisible");
  EXPECT_EQ(must_fail(call(dir_.path(), Request::State{})), "refus");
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
  auto restore = std::async(std::launch::async, [&] {
    return call(dir_.path(), Request::Restore{1, "", {}}, kPatience);
  });
  EXPECT_TRUE(eventually([&] { return handled_ == 1; }));

  EXPECT_THAT(must_fail(call(dir_.path(), Request::State{}, kPatience)),
              StartsWith("réponse du service interrompue : "));
  released = true;
  EXPECT_EQ(must(restore.get()), true);
  server_->shut_down();
}

}  // namespace
}  // namespace nimbrale::ipc

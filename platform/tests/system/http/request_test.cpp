/*
 * Sends requests through the project's HTTP client and checks what arrives at the other end:
 * method, target, headers, declared length and body. Most tests go through the shared fixture,
 * whose local server records each request so that it can be read back afterwards. Malformed
 * requests have to fail before anything reaches that server. The early answer test uses a raw
 * listener instead, since it needs a reply sent while the upload is still running.
 */
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/write.hpp>
#include <thread>

#include "base/src/encoding.h"
#include "platform/tests/system/http/fixture.h"

namespace nimbrale::platform {
namespace {

namespace asio = boost::asio;
using HttpSending = HttpTest;

constexpr std::uint64_t kGibibyte = 1ULL << 30;

TEST_F(HttpSending, SendsVerbTargetAndHeadersAsGiven) {
  // Lower and upper case escapes, an escaped slash, a ".." segment, a doubled slash and a second
  // "?" are all things that a normalising URL parser would rewrite, and any rewriting fails the
  // comparison below.
  const std::string target = "/d%C3%A9j%c3%a0%20vu/100%25/a%2Fb/../+;=@//x?q=%26%20&r=a+b/?";
  for (const char* method : {"GET", "HEAD", "PROPFIND", "MKCOL", "MOVE", "DELETE"}) {
    HttpRequest sent = request(method, target);
    sent.headers = {{"Destination", "http://h/a%20b"}, {"If-Match", R"("x", "y")"}};
    must(fetch(sent));

    const devserver::Request received = last_received();
    EXPECT_EQ(received.method, method);
    EXPECT_EQ(received.target, target);
    EXPECT_EQ(received.header("User-Agent"), "Essai 1.0 (PC-ACCUEIL)");
    for (const auto& [name, value] : sent.headers) EXPECT_EQ(received.header(name), value);
  }
}

TEST_F(HttpSending, EncodesAUserAgentThatIsNotPlainAscii) {
  client_ = must(build_http_client("Essai (COMPTABILITÉ-東)\r\nX: y"));
  must(fetch(request("GET")));
  // É goes out as its UTF-8 bytes C3 89, and the line break as %0D%0A, so the text after it stays
  // inside the value and starts no header of its own.
  EXPECT_EQ(last_received().header("User-Agent"), "Essai (COMPTABILIT%C3%89-%E6%9D%B1)%0D%0AX: y");
}

TEST_F(HttpSending, SendsNothingOfAMalformedRequest) {
  const std::string url = server_.url();
  const HttpRequest cases[] = {
      {"GET", "pas une adresse"},
      {"GET", "file:///etc/passwd"},
      {"GET", "ftp://127.0.0.1/a"},
      {"GET", "http:///a"},
      {"GET", "http://127.0.0.1:65616/a"},
      {"GET", "http://user:secret@" + url.substr(7)},
      {"GET", url + "/a b"},
      {"GET", url + "/a\r\nX: y"},
      {"GET /b", url},
      {"", url},
      {"GET", url, {{"A", "secret\r\nX: y"}}},
      {"GET", url, {{"A", "secret\nX: y"}}},
      {"GET", url, {{"A", std::string("secret\0", 7)}}},
      {"GET", url, {{"A: secret\r\nX", "y"}}},
  };
  for (const HttpRequest& sent : cases) {
    SCOPED_TRACE(&sent - cases);
    const HttpError error = must_fail(client_->send(sent));
    EXPECT_EQ(error.kind, Kind::BadRequest);
    // Messages may end up in logs, so they must not repeat a password or a header value.
    EXPECT_EQ(error.message.find("secret"), std::string::npos);
  }
  EXPECT_TRUE(server_.requests().empty());
}

TEST_F(HttpSending, DeclaresTheLengthOfEmptyBodies) {
  // One has an empty body and the other none at all; both must still declare a length of zero.
  for (const HttpRequest& sent : {upload(HttpBody::from_text("")), request("POST")}) {
    must(fetch(sent));
    EXPECT_EQ(last_received().header("Content-Length"), "0");
    EXPECT_EQ(last_received().header("Content-Type"), std::nullopt);
  }
}

TEST_F(HttpSending, StreamsALargeBodyFromTheSendingThread) {
  const devserver::Access access = server_.access();
  const std::string content = numbered_text(3'000'017);
  std::uint64_t next = 0;
  const auto source = [&, sender = std::this_thread::get_id()](std::uint64_t offset,
                                                               std::span<char> buffer) {
    // The source is called on the thread that called send, so it may use that thread's data
    // without locking.
    EXPECT_EQ(std::this_thread::get_id(), sender);
    EXPECT_EQ(offset, next);
    EXPECT_LE(offset + buffer.size(), content.size());
    // Fills only about half of the buffer, 2049 bytes of 4096 for instance, so the client must
    // accept short reads and ask again from the offset reached. Only a count of zero means that
    // the source has stopped.
    const std::size_t count = content.copy(buffer.data(), buffer.size() / 2 + 1, offset);
    next += count;
    return count;
  };
  HttpRequest sent = request("PUT", "/remote.php/dav/files/" + access.user_id + "/a.bin");
  sent.headers = {
      {"Authorization", "Basic " + base64_encode(access.login + ":" + access.app_password)}};
  sent.body = HttpBody{content.size(), source};

  EXPECT_EQ(must(client_->send(sent))->status(), 201);
  EXPECT_EQ(last_received().header("Content-Length"), "3000017");
  EXPECT_EQ(last_received().header("Expect"), std::nullopt);
  // Compared inside EXPECT_TRUE so that a failure does not print three megabytes.
  EXPECT_TRUE(must(fetch({"GET", sent.url, sent.headers})) == content);
}

TEST_F(HttpSending, StartsABodyAboveFourGibibytesAndStopsWhenItsSourceDoes) {
  // The hook changes nothing in the answer; it is there so that the source can wait until the
  // server has seen the request.
  const auto arrival = server_.inject({}, Fault::hook([](const devserver::Request&) {}));
  const auto source = [&](std::uint64_t offset, std::span<char> buffer) -> std::size_t {
    // Reports full buffers without writing into them, since only the count matters here.
    if (offset < 1'000'000) return buffer.size();
    // Stopping before the head has arrived could leave last_received with nothing to show.
    EXPECT_TRUE(arrival.wait_for_hits());
    return 0;
  };
  // The length is 4294967296 + 10; kept in 32 bits it would shrink to 10, and the upload would
  // look complete after ten bytes.
  EXPECT_EQ(must_fail(fetch(upload({4 * kGibibyte + 10, source}))).kind, Kind::BodyAborted);
  EXPECT_EQ(last_received().header("Content-Length"), "4294967306");
  // The aborted upload must leave the client fit for the next request.
  EXPECT_TRUE(fetch(request("GET")));
}

/// Sends an endless upload to a server that answers on seeing its head, and hangs up.
HttpResult<int> status_of_early_answer(HttpClient& client, const std::string& status) {
  asio::io_context io;
  // Port 0 lets the system choose a free one. The listener accepts connections into its queue from
  // here on, so the client may connect before the thread calls accept.
  asio::ip::tcp::acceptor listener(io, {asio::ip::address_v4::loopback(), 0});
  const std::string url = "http://127.0.0.1:" + std::to_string(listener.local_endpoint().port());
  // Declared after the listener and the context, so it is joined before they are destroyed.
  const std::jthread server([&] {
    asio::ip::tcp::socket socket = listener.accept();
    std::string head;
    asio::read_until(socket, asio::dynamic_buffer(head), "\r\n\r\n");
    asio::write(socket, asio::buffer("HTTP/1.1 " + status +
                                     "\r\nConnection: close\r\nContent-Length: 0\r\n\r\n"));
    // As real servers do, lest the reset overtake the answer.
    socket.shutdown(asio::socket_base::shutdown_send);
    boost::system::error_code client_left;
    // Reads on until the client leaves or 32 MiB have gathered. The error is taken as a value,
    // because an exception leaving the thread would end the program.
    asio::read(socket, asio::dynamic_buffer(head, 32 << 20), client_left);
  });
  // A gibibyte is far more than the server reads, so the answer comes before the upload can be
  // complete.
  return TRY(client.send({.method = "PUT", .url = url, .body = zeros(kGibibyte)}))->status();
}

TEST_F(HttpSending, GivesAnEarlyRefusalButNeverAnEarlySuccess) {
  EXPECT_EQ(must(status_of_early_answer(*client_, "401 Unauthorized")), 401);
  EXPECT_EQ(must(status_of_early_answer(*client_, "507 Insufficient Storage")), 507);
  // A success for a body that was not fully sent cannot be believed, so it is given as a transport
  // error, whereas a refusal is passed on as it is.
  EXPECT_EQ(must_fail(status_of_early_answer(*client_, "201 Created")).kind, Kind::Transport);
}

}  // namespace
}  // namespace nimbrale::platform

/*
 * Turns a socket into blocking calls and parses HTTP requests from it. read_head sets up a parser
 * for one request, and read_body goes on with that same parser, so it must come after. Bytes
 * received too early wait in received_, across requests too. Reads and writes all go through
 * wait_for, which is where an interruption takes effect.
 */
#include "devserver/src/http/socket_connection.h"

#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <limits>

#include "base/src/encoding.h"

namespace nimbrale::devserver {
namespace {

namespace asio = boost::asio;
namespace http = boost::beast::http;
using boost::system::error_code;

constexpr std::size_t kPieceSize = 256 * 1024;
constexpr std::uint32_t kMaxHeadSize = 60 * 1024;

}  // namespace

void SocketConnection::close() {
  // The shutdown reaches the client even when a child process has inherited the socket.
  error_code ignored;
  socket_.shutdown(asio::socket_base::shutdown_both, ignored);
  socket_.close(ignored);
}

void SocketConnection::interrupt() {
  // Requested first, so that no new call begins; a call that has just passed its check runs the
  // posted close in its own loop and fails.
  stop_.request_stop();
  asio::post(io_, [this] { close(); });
}

template <class Start>
std::optional<std::size_t> SocketConnection::wait_for(Start start) {
  std::optional<std::size_t> transferred;
  if (stop_.stop_requested()) return transferred;
  start([&](error_code error, std::size_t count) {
    if (!error) transferred = count;
  });
  // The loop stops when the previous call's work is done, and would not run again without this.
  io_.restart();
  io_.run();
  return transferred;
}

bool SocketConnection::write(std::string_view bytes) {
  return wait_for([&](auto done) { asio::async_write(socket_, asio::buffer(bytes), done); })
      .has_value();
}

bool SocketConnection::receive() {
  const auto count =
      wait_for([&](auto done) { socket_.async_read_some(received_.prepare(kPieceSize), done); });
  if (count) received_.commit(*count);
  return count.has_value();
}

bool SocketConnection::parse_some() {
  if (received_.size() == 0 && !receive()) return false;
  error_code error;
  received_.consume(parser_->put(received_.data(), error));
  // What is left is incomplete, such as half a header line; more bytes are added behind it for the
  // next attempt.
  if (error == http::error::need_more) return receive();
  // A full body buffer is no failure: read_body empties it and goes on.
  return !error || error == http::error::need_buffer;
}

std::optional<Request> SocketConnection::read_head() {
  parser_.emplace();
  parser_->header_limit(kMaxHeadSize);
  parser_->body_limit(std::numeric_limits<std::uint64_t>::max());
  while (!parser_->is_header_done()) {
    if (!parse_some()) return std::nullopt;
  }
  Request request = parsed_head();
  // Such a client may hold its body back until told to continue, so this goes out before any fault
  // or handler runs.
  if (request.header("Expect") && !write("HTTP/1.1 100 Continue\r\n\r\n")) return std::nullopt;
  return request;
}

Request SocketConnection::parsed_head() const {
  const auto& head = parser_->get();
  Request request;
  request.method = head.method_string();
  request.target = head.target();
  // The query is cut off before decoding, so an encoded question mark stays in the path:
  // "/a%3Fb?x=1" gives "/a?b".
  request.path = percent_decode(request.target.substr(0, request.target.find('?')));
  for (const auto& field : head) request.headers.emplace_back(field.name_string(), field.value());
  request.connection = number_;
  return request;
}

Outcome<std::string_view> SocketConnection::read_body() {
  piece_.resize(kPieceSize);
  auto& room = parser_->get().body();
  room.data = piece_.data();
  room.size = piece_.size();
  // room.size is the space left, so the loop ends at the first bytes: after 10 of them it is
  // 262134, and the view is 10 long. The view holds only until the next call, which reuses piece_.
  while (room.size == piece_.size() && !parser_->is_done()) {
    if (!parse_some()) return refuse(400, "The body is incomplete");
  }
  return std::string_view(piece_.data(), piece_.size() - room.size);
}

}  // namespace nimbrale::devserver

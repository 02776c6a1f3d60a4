#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/buffer_body.hpp>
#include <boost/beast/http/parser.hpp>
#include <vector>

#include "devserver/src/http/connection.h"

namespace nimbrale::devserver {

/// Each call waits in an event loop of the connection's own: unlike a blocking socket call, that
/// can be interrupted from another thread on every system.
class SocketConnection final : public Connection {
 public:
  explicit SocketConnection(int number) : number_(number) {}

  boost::asio::ip::tcp::socket& socket() { return socket_; }
  void close();

  /// The only member that another thread may call.
  void interrupt();

  std::optional<Request> read_head() override;
  Outcome<std::string_view> read_body() override;
  bool write(std::string_view bytes) override;
  bool keep_alive() const override { return parser_->keep_alive(); }
  std::stop_token stop_token() const override { return stop_.get_token(); }

 private:
  template <class Start>
  std::optional<std::size_t> wait_for(Start start);
  bool receive();
  bool parse_some();
  Request parsed_head() const;

  int number_;
  std::stop_source stop_;
  boost::asio::io_context io_{1};
  boost::asio::ip::tcp::socket socket_{io_};
  boost::beast::flat_buffer received_;
  std::optional<boost::beast::http::request_parser<boost::beast::http::buffer_body>> parser_;
  std::vector<char> piece_;
};

}  // namespace nimbrale::devserver

#include "platform/src/system/http/transport.h"

#include <algorithm>
#include <variant>

#include "platform/src/system/http/windows/async_request.h"
#include "platform/src/system/http/windows/session.h"
#include "platform/src/system/windows/wide.h"

namespace nimbrale::platform::http {
namespace {

constexpr int kMaxResends = 3;

/// WinHTTP's code, or the failure of the body's source.
using Failure = std::variant<DWORD, HttpError>;

bool has_code(const Failure& failure, DWORD code) {
  return std::holds_alternative<DWORD>(failure) && std::get<DWORD>(failure) == code;
}

HttpError to_http_error(const Failure& failure) {
  if (const auto* code = std::get_if<DWORD>(&failure)) return winhttp_error(*code);
  return std::get<HttpError>(failure);
}

class Body final : public BodyStream {
 public:
  explicit Body(AsyncRequest exchange) : exchange_(std::move(exchange)) {}

  HttpResult<std::size_t> read(std::span<char> buffer, Deadline deadline) override {
    const std::size_t count = TRY(exchange_.read(buffer.size(), deadline).map_error(winhttp_error));
    std::copy_n(exchange_.buffer().begin(), count, buffer.begin());
    return count;
  }

 private:
  AsyncRequest exchange_;
};

WinHttpResult<int> status_of(const InternetHandle& request) {
  DWORD status = 0;
  DWORD size = sizeof status;
  TRY(check(
      WinHttpQueryHeaders(request.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                          WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX)));
  return static_cast<int>(status);
}

WinHttpResult<std::string> head_of(const InternetHandle& request) {
  DWORD size = 0;
  const auto query = [&](wchar_t* text) {
    return check(WinHttpQueryHeaders(request.get(), WINHTTP_QUERY_RAW_HEADERS_CRLF,
                                     WINHTTP_HEADER_NAME_BY_INDEX, text, &size,
                                     WINHTTP_NO_HEADER_INDEX));
  };
  const auto measured = query(nullptr);
  if (!measured && measured.error() != ERROR_INSUFFICIENT_BUFFER) return fail(measured.error());
  std::wstring head(size / sizeof(wchar_t), L'\0');
  TRY(query(head.data()));
  head.resize(size / sizeof(wchar_t));
  return from_wide(head);
}

Result<void, Failure> send_body(AsyncRequest& exchange, const PreparedRequest& request) {
  for (std::uint64_t sent = 0; sent < request.body_size();) {
    const std::size_t count = TRY(request.read_body(sent, exchange.buffer()));
    TRY(exchange.write(count, request.deadline));
    sent += count;
  }
  return {};
}

WinHttpResult<Answer> receive(AsyncRequest exchange, Deadline deadline) {
  TRY(exchange.receive_head(deadline));
  const int status = TRY(status_of(exchange.handle()));
  std::string head = TRY(head_of(exchange.handle()));
  return Answer{status, std::move(head), std::make_unique<Body>(std::move(exchange))};
}

Result<Answer, Failure> send_once(const Session& session, const PreparedRequest& request) {
  AsyncRequest exchange = TRY(session.open_request(request));
  TRY(exchange.send_head(request.body_size(), request.deadline));
  const auto sent = send_body(exchange, request);
  if (sent) return TRY(receive(std::move(exchange), request.deadline));

  // A server that refuses an upload hangs up on it; its answer may still be there to read.
  if (std::holds_alternative<DWORD>(sent.error()) &&
      !has_code(sent.error(), ERROR_WINHTTP_TIMEOUT)) {
    auto answer = receive(std::move(exchange), request.deadline);
    if (answer && may_come_early(answer->status)) return std::move(*answer);
  }
  return fail(sent.error());
}

class WinHttpTransport final : public Transport {
 public:
  WinHttpTransport(Session direct, Session proxied)
      : direct_(std::move(direct)), proxied_(std::move(proxied)) {}

  HttpResult<Answer> send(const PreparedRequest& request) override {
    const Session& session = request.address.loopback ? direct_ : proxied_;
    for (int resends = 0;; ++resends) {
      auto answer = send_once(session, request);
      if (answer) return std::move(*answer);
      // WinHTTP replaces a stale connection by itself, but cannot replay a streamed body.
      if (!has_code(answer.error(), ERROR_WINHTTP_RESEND_REQUEST) || resends == kMaxResends) {
        return fail(to_http_error(answer.error()));
      }
    }
  }

 private:
  Session direct_;
  Session proxied_;
};

}  // namespace

HttpResult<std::unique_ptr<Transport>> open_transport(const std::string& user_agent) {
  const auto open = [&](Session::Route route) {
    return Session::open(user_agent, route).map_error(winhttp_error);
  };
  Session direct = TRY(open(Session::Route::Direct));
  Session proxied = TRY(open(Session::Route::SystemProxy));
  return std::make_unique<WinHttpTransport>(std::move(direct), std::move(proxied));
}

}  // namespace nimbrale::platform::http

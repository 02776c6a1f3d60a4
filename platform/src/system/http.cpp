#include "platform/src/system/http.h"

#include <algorithm>

#include "platform/src/system/http/prepared_request.h"
#include "platform/src/system/http/response.h"
#include "platform/src/system/http/transport.h"

namespace nimbrale::platform {
namespace {

class Client final : public HttpClient {
 public:
  explicit Client(std::unique_ptr<http::Transport> transport) : transport_(std::move(transport)) {}

  HttpResult<std::unique_ptr<HttpResponse>> send(const HttpRequest& request) override {
    const http::PreparedRequest prepared = TRY(http::prepare(request));
    http::Answer answer = TRY(transport_->send(prepared));
    return http::make_response(prepared, std::move(answer));
  }

 private:
  std::unique_ptr<http::Transport> transport_;
};

}  // namespace

HttpBody HttpBody::from_text(std::string text) {
  const std::uint64_t size = text.size();
  return {size, [text = std::move(text)](std::uint64_t offset, std::span<char> buffer) {
            return text.copy(buffer.data(), buffer.size(), offset);
          }};
}

HttpResult<std::string> HttpResponse::read_all(std::size_t limit) {
  std::string body;
  std::vector<char> piece(http::kPieceSize);
  while (body.size() < limit) {
    const std::size_t wanted = std::min(piece.size(), limit - body.size());
    const std::size_t count = TRY(read(std::span(piece).first(wanted)));
    if (count == 0) break;
    body.append(piece.data(), count);
  }
  return body;
}

HttpResult<std::unique_ptr<HttpClient>> build_http_client(std::string_view user_agent) {
  auto transport = TRY(http::open_transport(http::as_header_value(user_agent)));
  return std::make_unique<Client>(std::move(transport));
}

}  // namespace nimbrale::platform

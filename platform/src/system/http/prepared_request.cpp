/*
 * Checks a caller's request and turns it into what a transport sends. `prepare` goes through the
 * method, the URL and the headers, stops at the first bad one, and starts the clock only after
 * that. The body is not copied: `read_body` fetches it piece by piece during the sending.
 */
#include "platform/src/system/http/prepared_request.h"

#include <algorithm>

#include "base/src/encoding.h"
#include "base/src/text.h"

namespace nimbrale::platform::http {
namespace {

auto malformed(std::string message) {
  return fail(HttpError{HttpError::Kind::BadRequest, std::move(message)});
}

bool is_token(std::string_view text) {
  return !text.empty() && is_alphanumeric_or(text, "!#$%&'*+-.^_`|~");
}

/// Servers refuse these verbs without a length, even when there is nothing to send.
bool needs_length(std::string_view method) {
  return method == "POST" || method == "PUT" || method == "PATCH";
}

HttpResult<std::vector<std::string>> header_lines_of(const HttpRequest& request) {
  std::vector<std::string> lines;
  for (const auto& [name, value] : request.headers) {
    if (!is_token(name)) return malformed("nom d'en-tête non valide");
    // A value passes only if encoding would leave it unchanged, which refuses line breaks and "é".
    // Since '%' is itself kept, a value that went through `as_header_value` before is accepted.
    if (as_header_value(value) != value) return malformed("valeur d'en-tête non valide");
    // Only the body itself says how long it is.
    if (equals_ignoring_ascii_case(name, "Content-Length")) continue;
    lines.emplace_back(name).append(": ").append(value);
  }
  if (request.body || needs_length(request.method)) {
    lines.push_back("Content-Length: " + std::to_string(request.body ? request.body->size : 0));
  }
  return lines;
}

}  // namespace

HttpResult<std::size_t> PreparedRequest::read_body(std::uint64_t offset,
                                                   std::span<char> buffer) const {
  // For a body of 300000 bytes, an offset of 262144 and a buffer of 131072, this asks for 37856.
  // An offset beyond the size would wrap around.
  const auto wanted = std::min<std::uint64_t>(buffer.size(), body->size - offset);
  const std::size_t count = body->read(offset, buffer.first(wanted));
  if (count == 0) {
    return fail(HttpError{HttpError::Kind::BodyAborted, "contenu à envoyer interrompu"});
  }
  return count;
}

HttpResult<PreparedRequest> prepare(const HttpRequest& request) {
  if (!is_token(request.method)) return malformed("méthode non valide");
  PreparedRequest prepared;
  prepared.method = request.method;
  prepared.address = TRY(parse_address(request.url));
  prepared.header_lines = TRY(header_lines_of(request));
  // Points into the caller's request, which must therefore outlive the sending.
  prepared.body = request.body ? &*request.body : nullptr;
  prepared.deadline = Deadline::clock::now() + request.time_limit;
  prepared.stall_limit = request.stall_limit;
  return prepared;
}

std::string as_header_value(std::string_view text) {
  return percent_encode(text, R"( !"#$%&'()*+,-./:;<=>?@[\]^_`{|}~)");
}

}  // namespace nimbrale::platform::http

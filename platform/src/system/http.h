#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/src/result.h"

namespace nimbrale::platform {

/// An exchange that gave no usable answer. The message never holds a header or a body.
struct HttpError {
  enum class Kind {
    BadRequest,   ///< Nothing was sent: the address or a header is malformed.
    BodyAborted,  ///< The request's own body source gave up.
    Timeout,
    Transport,  ///< Name resolution, connection, TLS, an answer cut short.
  };

  Kind kind = Kind::Transport;
  std::string message;

  [[nodiscard]] const std::string& text() const { return message; }
};

template <class T>
using HttpResult = Result<T, HttpError>;

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

/// A body of known length, pulled piece by piece.
struct HttpBody {
  std::uint64_t size = 0;

  /// Fills the start of `buffer` with the bytes at `offset` and gives their number; 0 aborts the
  /// request. Never asked beyond `size`, always on the thread that sends. Offsets follow each
  /// other, except that the transport starts again at 0 when it replaces a stale connection.
  std::function<std::size_t(std::uint64_t offset, std::span<char> buffer)> read;

  static HttpBody from_text(std::string text);
};

struct HttpRequest {
  std::string method;
  std::string url;  ///< Already percent-encoded; sent as it is.
  HttpHeaders headers;
  std::optional<HttpBody> body;

  /// For the whole exchange, up to the last byte of the answer, however slowly the server drips.
  std::chrono::milliseconds time_limit = std::chrono::seconds(120);

  /// When set, `time_limit` holds up to the answer's head only, and its body may take as long as
  /// it needs as long as no wait for its next bytes lasts this long: a big file on a slow line.
  std::optional<std::chrono::milliseconds> stall_limit;
};

/// An answer whose head has arrived. It must not outlive its client. Dropping it unread keeps the
/// connection for the next request when little or nothing of the body is left.
class HttpResponse {
 public:
  virtual ~HttpResponse() = default;

  [[nodiscard]] virtual int status() const = 0;

  /// The first header of that name, whatever its letter case.
  [[nodiscard]] virtual std::optional<std::string> header(std::string_view name) const = 0;

  /// The next bytes of the body; 0 at its end. A body cut short is an error, never an end.
  virtual HttpResult<std::size_t> read(std::span<char> buffer) = 0;

  /// The rest of the body, or its first `limit` bytes.
  HttpResult<std::string> read_all(std::size_t limit = std::string::npos);
};

/// Keeps its connections alive and may be used from several threads at once. Checks certificates
/// against the system's store, follows no redirect, keeps no cookie, never waits for
/// "100 Continue", and uses the system's proxy except for loopback. Connecting may take 20 s.
class HttpClient {
 public:
  virtual ~HttpClient() = default;

  virtual HttpResult<std::unique_ptr<HttpResponse>> send(const HttpRequest& request) = 0;
};

HttpResult<std::unique_ptr<HttpClient>> build_http_client(std::string_view user_agent);

}  // namespace nimbrale::platform

#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/src/system/http.h"
#include "platform/src/system/http/address.h"

namespace nimbrale::platform::http {

/// In real time, which is all that the system's own waits know.
using Deadline = std::chrono::steady_clock::time_point;

/// A request that is safe to put on the wire as it stands.
struct PreparedRequest {
  std::string method;
  Address address;
  std::vector<std::string> header_lines;  ///< Printable ASCII, Content-Length included.
  const HttpBody* body = nullptr;         ///< The caller's: gone once the answer's head is given.
  Deadline deadline;
  std::optional<std::chrono::milliseconds> stall_limit;  ///< For the answer's body.

  [[nodiscard]] std::uint64_t body_size() const { return body ? body->size : 0; }

  /// At least one byte of the body, from an `offset` below its size.
  HttpResult<std::size_t> read_body(std::uint64_t offset, std::span<char> buffer) const;
};

/// Starts the request's time limit.
HttpResult<PreparedRequest> prepare(const HttpRequest& request);

/// Percent-encodes whatever is not printable ASCII, which WinHTTP cannot be trusted to send.
std::string as_header_value(std::string_view text);

}  // namespace nimbrale::platform::http

#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <string>

#include "platform/src/system/http.h"
#include "platform/src/system/http/prepared_request.h"

// What each system's HTTP library has to provide. The checks around it are shared.
namespace nimbrale::platform::http {

inline constexpr std::chrono::seconds kConnectLimit{20};
inline constexpr std::chrono::seconds kKeepAliveInterval{60};

/// How much of a body is moved at a time.
inline constexpr std::size_t kPieceSize = 128 * 1024;

/// The body of an answer. Once read to its end, it leaves its connection for the next request.
class BodyStream {
 public:
  virtual ~BodyStream() = default;

  /// 0 when the library sees no more, which may be too early. Never called after 0 or an error.
  virtual HttpResult<std::size_t> read(std::span<char> buffer, Deadline deadline) = 0;
};

struct Answer {
  int status = 0;
  std::string head;  ///< The header lines as they came.
  std::unique_ptr<BodyStream> body;
};

/// A server may refuse a request before it has all of its body, but never accept it.
inline bool may_come_early(int status) { return status >= 300; }

class Transport {
 public:
  virtual ~Transport() = default;

  /// Called from any number of threads at once.
  virtual HttpResult<Answer> send(const PreparedRequest& request) = 0;
};

HttpResult<std::unique_ptr<Transport>> open_transport(const std::string& user_agent);

/// Rounded up, so that a wait of that length ends after the deadline; 0 once it has passed.
inline int milliseconds_until(Deadline deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Deadline::clock::now());
  return static_cast<int>(
      std::clamp<std::int64_t>(left.count(), 0, std::numeric_limits<int>::max()));
}

}  // namespace nimbrale::platform::http

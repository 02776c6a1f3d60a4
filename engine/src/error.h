#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "base/src/result.h"
#include "platform/src/system/error.h"
#include "platform/src/system/http.h"
#include "platform/src/system/path.h"

namespace nimbrale {

/// What the backend makes of a failed pass. `Wait`: the server has asked to be left alone for a
/// while, which is no failure of anything.
enum class FailureKind { Network, Auth, Quota, Wait, Other };

/// The one error of the cloud client and the engine. Each case converts to it, so a function fails
/// with `return fail(EngineError::Cancelled{});`.
class EngineError {
 public:
  struct Network {
    platform::HttpError source;
  };
  struct AuthRefused {};
  struct SpaceFull {};
  struct Http {
    std::string method;
    std::string url;   ///< The request's label: an address or something shorter.
    std::string body;  ///< At most its first 2000 characters.
    int status = 0;
    /// A busy server's `Retry-After`, from a 429 or a 503.
    std::optional<std::chrono::seconds> retry_after{};
  };
  struct Io {
    platform::Path path;
    platform::SystemError source;
  };
  struct Database {
    std::string text;
  };
  struct BadResponse {
    std::string text;
  };
  struct ChangedDuringUpload {};
  struct ChecksumMismatch {
    std::string expected;
    std::string got;
  };
  struct Cancelled {};
  struct Other {
    std::string text;  ///< A complete French sentence.
  };

  using Cause = std::variant<Network, AuthRefused, SpaceFull, Http, Io, Database, BadResponse,
                             ChangedDuringUpload, ChecksumMismatch, Cancelled, Other>;

  template <class Case, class = std::enable_if_t<std::is_constructible_v<Cause, Case>>>
  EngineError(Case cause) : cause_(std::move(cause)) {}

  /// For an answer whose status was not accepted. Reads its body.
  static EngineError from_response(std::string_view method, std::string_view label,
                                   platform::HttpResponse& response);

  template <class Case>
  [[nodiscard]] const Case* as() const {
    return std::get_if<Case>(&cause_);
  }
  template <class Case>
  [[nodiscard]] bool is() const {
    return as<Case>() != nullptr;
  }

  /// The technical text, for the log.
  [[nodiscard]] std::string text() const;

  /// The sentence for the user.
  [[nodiscard]] std::string user_message() const;

  [[nodiscard]] bool is_file_in_use() const;

  /// How long the server has asked to be left alone, when it has.
  [[nodiscard]] std::optional<std::chrono::seconds> asked_wait() const;

  [[nodiscard]] FailureKind kind() const;

  /// The server, or the way to it, failed the request without refusing it: a lost connection or a
  /// 5xx. Said of one request, it need not hold for the next.
  [[nodiscard]] bool is_server_fault() const;

  /// Whether the next file or folder would fare no better: the connection, the credentials, the
  /// space, the index or the server itself is at fault, the server has asked to wait, or a stop
  /// was requested.
  [[nodiscard]] bool is_fatal() const;

 private:
  Cause cause_;
};

template <class T>
using EngineResult = Result<T, EngineError>;

/// Turns the failure of a system call on `path` into `EngineError::Io`.
template <class T>
EngineResult<T> io_at(const platform::Path& path, platform::SystemResult<T> result) {
  if (!result) return fail(EngineError::Io{path, std::move(result.error())});
  if constexpr (std::is_void_v<T>) {
    return {};
  } else {
    return std::move(*result);
  }
}

/// Turns the failure of an exchange into `EngineError::Network`.
template <class T>
EngineResult<T> over_network(platform::HttpResult<T> result) {
  if (!result) return fail(EngineError::Network{std::move(result.error())});
  return std::move(*result);
}

}  // namespace nimbrale

#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/src/clock.h"
#include "engine/src/dav/account.h"
#include "engine/src/dav/addresses.h"
#include "engine/src/dav/json_answer.h"
#include "engine/src/dav/transfer.h"
#include "engine/src/error.h"

namespace nimbrale::dav {

using Response = std::unique_ptr<platform::HttpResponse>;

/// The time limit of an upload, or of one of its chunks, whose duration grows with its size.
inline constexpr std::chrono::seconds kLongTransfer{1800};

/// Makes the body of one attempt. A body that has to give up while it is sent says why in
/// `failure`, which outlives it.
using BodySource =
    std::function<EngineResult<platform::HttpBody>(std::optional<EngineError>& failure)>;

BodySource text_body(std::string text);

/// What marks a request to the server's JSON interface.
platform::HttpHeaders ocs_headers();

struct Request {
  std::string method;
  std::string url;
  std::string label;  ///< Names the request in warnings and errors.
  std::vector<int> success;
  platform::HttpHeaders headers{};
  BodySource body{};
  std::optional<std::chrono::milliseconds> time_limit{};  ///< None for the usual one.
  /// Limits the answer's body by its silences rather than by its length.
  std::optional<std::chrono::milliseconds> stall_limit{};
};

/// Sends the requests of one account, authorised. Safe to share between threads.
class Requester {
 public:
  Requester(std::unique_ptr<platform::HttpClient> http, const Account& account, Clock& clock,
            DownloadLimits download_limits = {});

  [[nodiscard]] const Addresses& addresses() const { return addresses_; }
  [[nodiscard]] const DownloadLimits& download_limits() const { return download_limits_; }

  /// Gives an answer with one of the request's success statuses. Transport failures, 500 and 502
  /// to 504 get three attempts in all.
  EngineResult<Response> send_with_retry(const Request& request) const;

  /// One attempt, for a request whose failure the caller looks into before trying again.
  EngineResult<Response> send_once(const Request& request) const;

  /// One attempt at a JSON call that the caller can do without; none for any failure.
  [[nodiscard]] std::optional<JsonAnswer> ask_once(std::string url) const;

 private:
  /// The outer error is of this computer's making, so that trying again cannot help.
  EngineResult<platform::HttpResult<Response>> send(const Request& request) const;

  [[nodiscard]] std::optional<std::int64_t> probe_free_space() const;

  std::unique_ptr<platform::HttpClient> http_;
  Addresses addresses_;
  std::string authorization_;
  Clock& clock_;
  DownloadLimits download_limits_;
};

}  // namespace nimbrale::dav

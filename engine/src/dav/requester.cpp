#include "engine/src/dav/requester.h"

#include <algorithm>
#include <array>

#include "base/src/encoding.h"
#include "base/src/text.h"
#include "engine/src/dav/http_date.h"
#include "engine/src/dav/log.h"
#include "engine/src/dav/quota.h"

namespace nimbrale::dav {
namespace {

constexpr std::array kRetryWaits = {std::chrono::seconds(2), std::chrono::seconds(8)};

/// What a server that limits its clients gets when it does not say how long to wait: asking again
/// at once would only be refused again, file after file.
constexpr std::chrono::seconds kUnstatedWait{60};

/// In seconds, or until a date; a date already past asks for no wait at all.
std::optional<std::chrono::seconds> retry_after(const platform::HttpResponse& response,
                                                std::int64_t now) {
  if (response.status() != 429 && response.status() != 503) return std::nullopt;
  const std::string value = response.header("Retry-After").value_or("");
  if (const auto seconds = parse_integer<std::int64_t>(value)) {
    return std::chrono::seconds(*seconds);
  }
  if (const auto date = parse_http_date(value)) {
    return std::chrono::seconds(std::max<std::int64_t>(*date - now, 0));
  }
  // A 503 without a wait is an ordinary outage; a 429 always asks for one.
  if (response.status() == 429) return kUnstatedWait;
  return std::nullopt;
}

EngineError refusal(const Request& request, platform::HttpResponse& response, std::int64_t now) {
  if (response.status() == 401) return EngineError::AuthRefused{};
  if (response.status() == 507) return EngineError::SpaceFull{};
  EngineError error = EngineError::from_response(request.method, request.label, response);
  if (const auto wait = retry_after(response, now)) {
    auto http = *error.as<EngineError::Http>();
    http.retry_after = wait;
    return http;
  }
  return error;
}

// A server that asks to wait is not asked again at once. A 500 is tried again too: a proxy gives it
// for one request that outlasted it as readily as a 504.
bool may_pass(const EngineError& error) {
  const auto* http = error.as<EngineError::Http>();
  const auto passing = [](int status) { return status == 500 || (status >= 502 && status <= 504); };
  return error.is<EngineError::Network>() ||
         (http != nullptr && passing(http->status) && !http->retry_after);
}

EngineResult<Response> judge(const Request& request, platform::HttpResult<Response> outcome,
                             std::int64_t now) {
  Response response = TRY(over_network(std::move(outcome)));
  if (std::ranges::count(request.success, response->status()) > 0) return response;
  return fail(refusal(request, *response, now));
}

}  // namespace

BodySource text_body(std::string text) {
  return [text = std::move(text)](std::optional<EngineError>& /*failure*/) {
    return platform::HttpBody::from_text(text);
  };
}

platform::HttpHeaders ocs_headers() { return {{"OCS-APIRequest", "true"}}; }

Requester::Requester(std::unique_ptr<platform::HttpClient> http, const Account& account,
                     Clock& clock, DownloadLimits download_limits)
    : http_(std::move(http)),
      addresses_(account.server, account.user_id),
      authorization_("Basic " + base64_encode(account.login + ":" + account.app_password)),
      clock_(clock),
      download_limits_(download_limits) {}

EngineResult<Response> Requester::send_with_retry(const Request& request) const {
  for (std::size_t attempt = 1;; ++attempt) {
    platform::HttpResult<Response> outcome = TRY(send(request));
    // A server out of space may hang up on an upload before its 507 can be read.
    if (!outcome && attempt == 1 && probe_free_space() == 0) return fail(EngineError::SpaceFull{});

    EngineResult<Response> result = judge(request, std::move(outcome), clock_.now_unix_secs());
    if (result || !may_pass(result.error())) return result;

    kLog.warn("{} {} : tentative {} échouée", request.method, request.label, attempt);
    if (attempt > kRetryWaits.size()) return result;
    clock_.sleep_for(kRetryWaits[attempt - 1], {});
  }
}

EngineResult<Response> Requester::send_once(const Request& request) const {
  return judge(request, TRY(send(request)), clock_.now_unix_secs());
}

std::optional<JsonAnswer> Requester::ask_once(std::string url) const {
  const auto sent = send({.method = "GET",
                          .url = std::move(url),
                          .label = {},
                          .success = {},
                          .headers = ocs_headers()});
  if (!sent || !*sent) return std::nullopt;
  platform::HttpResponse& response = ***sent;
  if (response.status() / 100 != 2) return std::nullopt;
  auto answer = JsonAnswer::read(response);
  if (!answer) return std::nullopt;
  return std::move(*answer);
}

EngineResult<platform::HttpResult<Response>> Requester::send(const Request& request) const {
  std::optional<EngineError> body_failure;
  platform::HttpRequest wire;
  wire.method = request.method;
  wire.url = request.url;
  wire.headers = {{"Authorization", authorization_}};
  wire.headers.insert(wire.headers.end(), request.headers.begin(), request.headers.end());
  if (request.body) wire.body = TRY(request.body(body_failure));
  if (request.time_limit) wire.time_limit = *request.time_limit;
  wire.stall_limit = request.stall_limit;

  platform::HttpResult<Response> outcome = http_->send(wire);
  if (body_failure) return fail(std::move(*body_failure));
  if (!outcome && outcome.error().kind == platform::HttpError::Kind::BadRequest) {
    return fail(EngineError::Network{std::move(outcome.error())});
  }
  return EngineResult<platform::HttpResult<Response>>(tl::in_place, std::move(outcome));
}

std::optional<std::int64_t> Requester::probe_free_space() const {
  const std::optional<JsonAnswer> user = ask_once(addresses_.user_information());
  return user ? read_quota(*user).free : std::nullopt;
}

}  // namespace nimbrale::dav

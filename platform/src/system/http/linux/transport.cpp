/*
 * Turns a `PreparedRequest` into a configured easy handle and runs it as a `Transfer` on a multi
 * handle from the pool. The first option that libcurl refuses ends the request before anything is
 * sent. Concurrent calls share the user agent, which does not change, and the pool, which is
 * guarded.
 */
#include "platform/src/system/http/transport.h"

#include <curl/curl.h>

#include <cstdlib>

#include "platform/src/system/http/linux/connections.h"
#include "platform/src/system/http/linux/transfer.h"

namespace nimbrale::platform::http {
namespace {

// `curl_easy_setopt` is variadic and reads its argument as the type that the option implies, so
// callers must pass exactly a `long`, a `curl_off_t` or a pointer; a plain `int` would not be
// converted.
template <class Value>
HttpResult<void> set(CurlRequest& curl, CURLoption option, Value value) {
  const CURLcode code = curl_easy_setopt(curl.easy.get(), option, value);
  if (code != CURLE_OK) return fail(curl_error(code));
  return {};
}

HttpResult<void> set_connection(CurlRequest& curl) {
  // Keeps libcurl from using signals for its time-outs, which does not suit a process with several
  // threads.
  TRY(set(curl, CURLOPT_NOSIGNAL, 1L));
  TRY(set(curl, CURLOPT_HTTP_VERSION, long{CURL_HTTP_VERSION_1_1}));
  TRY(set(curl, CURLOPT_CONNECTTIMEOUT, long{kConnectLimit.count()}));
  TRY(set(curl, CURLOPT_TCP_KEEPALIVE, 1L));
  TRY(set(curl, CURLOPT_TCP_KEEPIDLE, long{kKeepAliveInterval.count()}));
  // Otherwise a proxy's 200 to CONNECT would reach `take_head` and pass for the server's final
  // status.
  TRY(set(curl, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L));
  TRY(set(curl, CURLOPT_SSLVERSION, long{CURL_SSLVERSION_TLSv1_2}));
  // OpenSSL's way of naming the system's store, which libcurl would otherwise override.
  const char* store = std::getenv("SSL_CERT_FILE");
  if (store && *store) TRY(set(curl, CURLOPT_CAINFO, store));
  return {};
}

HttpResult<void> set_address(CurlRequest& curl, const Address& address) {
  const std::string url = (address.secure ? "https://" : "http://") + address.host + ":" +
                          std::to_string(address.port) + address.target;
  TRY(set(curl, CURLOPT_URL, url.c_str()));
  // Keeps libcurl from folding "/a/../b" into "/b", so the target goes out as written.
  TRY(set(curl, CURLOPT_PATH_AS_IS, 1L));
  if (address.loopback) TRY(set(curl, CURLOPT_PROXY, ""));
  return {};
}

HttpResult<void> set_method(CurlRequest& curl, const PreparedRequest& request) {
  TRY(set(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str()));
  // CURLOPT_CUSTOMREQUEST changes only the verb. Without CURLOPT_NOBODY, libcurl would wait for
  // the body that a HEAD answer's Content-Length announces.
  if (request.method == "HEAD") return set(curl, CURLOPT_NOBODY, 1L);
  if (request.body_size() == 0) return {};
  TRY(set(curl, CURLOPT_UPLOAD, 1L));
  return set(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(request.body_size()));
}

HttpResult<void> set_headers(CurlRequest& curl, const std::vector<std::string>& lines) {
  // A name without a value keeps libcurl from adding that header by itself.
  curl.headers.reset(curl_slist_append(nullptr, "Expect:"));
  for (const std::string& line : lines) {
    if (!curl.headers || !curl_slist_append(curl.headers.get(), line.c_str())) {
      return fail(curl_error(CURLE_OUT_OF_MEMORY));
    }
  }
  // libcurl does not copy the list, so `CurlRequest` owns it and declares it before the easy
  // handle, to free it after.
  return set(curl, CURLOPT_HTTPHEADER, curl.headers.get());
}

class CurlTransport final : public Transport {
 public:
  explicit CurlTransport(std::string user_agent) : user_agent_(std::move(user_agent)) {}

  HttpResult<Answer> send(const PreparedRequest& request) override {
    Connections::Loan multi = connections_.borrow();
    CurlRequest curl;
    if (!multi || !curl.easy) return fail(curl_error(CURLE_OUT_OF_MEMORY));
    TRY(set_connection(curl));
    TRY(set_address(curl, request.address));
    TRY(set_method(curl, request));
    TRY(set_headers(curl, request.header_lines));
    TRY(set(curl, CURLOPT_USERAGENT, user_agent_.c_str()));

    auto transfer = std::make_unique<Transfer>(std::move(multi), std::move(curl));
    const int status = TRY(transfer->send(request));
    // Braces evaluate from left to right: the head is copied before the transfer that holds it is
    // moved into the answer.
    return Answer{status, transfer->head(), std::move(transfer)};
  }

 private:
  std::string user_agent_;
  Connections connections_;
};

}  // namespace

HttpResult<std::unique_ptr<Transport>> open_transport(const std::string& user_agent) {
  // A static local is initialised once even if several threads arrive together; a failure is kept
  // and reported to later callers too.
  static const CURLcode set_up = curl_global_init(CURL_GLOBAL_DEFAULT);
  if (set_up != CURLE_OK) return fail(curl_error(set_up));
  return std::make_unique<CurlTransport>(user_agent);
}

}  // namespace nimbrale::platform::http

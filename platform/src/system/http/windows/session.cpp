#include <winsock2.h>  // Must come before <windows.h>.

#include <mstcpip.h>

#include "platform/src/system/http/windows/session.h"

#include <algorithm>
#include <limits>
#include <tuple>

#include "platform/src/system/http/transport.h"
#include "platform/src/system/windows/wide.h"

namespace nimbrale::platform::http {
namespace {

constexpr DWORD kTcpKeepAliveOption = 152;  // Newer than MinGW's headers.

constexpr int in_milliseconds(std::chrono::milliseconds time) {
  return static_cast<int>(time.count());
}

WinHttpResult<void> require_modern_tls(const InternetHandle& session) {
  constexpr DWORD kTls12 = WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_2;
  constexpr DWORD kTls13 = WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_3;
  if (set_option(session, WINHTTP_OPTION_SECURE_PROTOCOLS, kTls12 | kTls13)) return {};
  return set_option(session, WINHTTP_OPTION_SECURE_PROTOCOLS, kTls12);
}

/// Early versions of Windows 10 refuse the option, and do without.
void ask_for_keep_alive(const InternetHandle& session) {
  const tcp_keepalive probes{.onoff = 1,
                             .keepalivetime = in_milliseconds(kKeepAliveInterval),
                             .keepaliveinterval = in_milliseconds(kKeepAliveInterval)};
  std::ignore = set_option(session, kTcpKeepAliveOption, probes);
}

/// Left alone, WinHTTP gives up on a silent server after 30 s, and on an answer's head after 90 s.
/// Its own limits are set a little longer than the request's, so that the request's is the one met.
WinHttpResult<void> set_time_limits(const InternetHandle& request, const PreparedRequest& limits) {
  constexpr int kLater = in_milliseconds(std::chrono::seconds(1));
  const int connecting = in_milliseconds(kConnectLimit);
  int request_limit = milliseconds_until(limits.deadline);
  if (limits.stall_limit) {
    request_limit = std::max(request_limit, in_milliseconds(*limits.stall_limit));
  }
  // Never 0, which would mean for ever.
  const int whole = std::min(request_limit, std::numeric_limits<int>::max() - kLater) + kLater;
  TRY(check(WinHttpSetTimeouts(request.get(), connecting, connecting, whole, whole)));
  return set_option(request, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, static_cast<DWORD>(whole));
}

WinHttpResult<void> disable_initiatives(const InternetHandle& request) {
  constexpr DWORD kFeatures =
      WINHTTP_DISABLE_AUTHENTICATION | WINHTTP_DISABLE_COOKIES | WINHTTP_DISABLE_REDIRECTS;
  return set_option(request, WINHTTP_OPTION_DISABLE_FEATURE, kFeatures);
}

/// Otherwise a server that merely offers to check a client's certificate fails the request.
WinHttpResult<void> decline_client_certificate(const InternetHandle& request) {
  return check(WinHttpSetOption(request.get(), WINHTTP_OPTION_CLIENT_CERT_CONTEXT,
                                WINHTTP_NO_CLIENT_CERT_CONTEXT, 0));
}

WinHttpResult<void> add_header(const InternetHandle& request, const std::string& line) {
  const std::wstring wide = to_wide(line);
  return check(WinHttpAddRequestHeaders(request.get(), wide.c_str(),
                                        static_cast<DWORD>(wide.size()), WINHTTP_ADDREQ_FLAG_ADD));
}

}  // namespace

WinHttpResult<Session> Session::open(const std::string& user_agent, Route route) {
  const DWORD access =
      route == Route::Direct ? WINHTTP_ACCESS_TYPE_NO_PROXY : WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY;
  InternetHandle session =
      TRY(own(WinHttpOpen(to_wide(user_agent).c_str(), access, WINHTTP_NO_PROXY_NAME,
                          WINHTTP_NO_PROXY_BYPASS, WINHTTP_FLAG_ASYNC)));
  TRY(require_modern_tls(session));
  ask_for_keep_alive(session);
  return Session(std::move(session));
}

WinHttpResult<AsyncRequest> Session::open_request(const PreparedRequest& request) const {
  const Address& address = request.address;
  const DWORD flags = WINHTTP_FLAG_ESCAPE_DISABLE | WINHTTP_FLAG_ESCAPE_DISABLE_QUERY |
                      (address.secure ? WINHTTP_FLAG_SECURE : 0);
  // This handle only names the server: the sockets belong to the session.
  InternetHandle connection =
      TRY(own(WinHttpConnect(handle_.get(), to_wide(address.host).c_str(), address.port, 0)));
  InternetHandle handle = TRY(own(WinHttpOpenRequest(
      connection.get(), to_wide(request.method).c_str(), to_wide(address.target).c_str(), nullptr,
      WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES, flags)));

  TRY(set_time_limits(handle, request));
  TRY(disable_initiatives(handle));
  if (address.secure) TRY(decline_client_certificate(handle));
  for (const std::string& line : request.header_lines) TRY(add_header(handle, line));
  return AsyncRequest::adopt(std::move(connection), std::move(handle));
}

}  // namespace nimbrale::platform::http

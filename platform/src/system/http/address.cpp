#include "platform/src/system/http/address.h"

#include <boost/url/parse.hpp>
#include <boost/url/url_view.hpp>

#include "base/src/text.h"

namespace nimbrale::platform::http {
namespace {

namespace urls = boost::urls;

auto invalid(const std::string& reason) {
  return fail(HttpError{HttpError::Kind::BadRequest, "invalid URL: " + reason});
}

bool is_loopback(const urls::url_view& url) {
  switch (url.host_type()) {
    case urls::host_type::ipv4:
      return url.host_ipv4_address().is_loopback();
    case urls::host_type::ipv6:
      return url.host_ipv6_address().is_loopback();
    default:
      return equals_ignoring_ascii_case(url.host(), "localhost");
  }
}

/// 0 when the port is out of range.
std::uint16_t port_of(const urls::url_view& url, bool secure) {
  if (url.port().empty()) return secure ? 443 : 80;
  return parse_integer<std::uint16_t>(url.port()).value_or(0);
}

std::string target_of(const urls::url_view& url) {
  std::string target(url.encoded_path());
  if (target.empty()) target = "/";
  if (url.has_query()) target += "?" + std::string(url.encoded_query());
  return target;
}

}  // namespace

HttpResult<Address> parse_address(std::string_view url) {
  const auto parsed = urls::parse_uri(url);
  if (!parsed) return invalid(parsed.error().message());

  const bool secure = parsed->scheme_id() == urls::scheme::https;
  if (!secure && parsed->scheme_id() != urls::scheme::http) return invalid("unsupported scheme");
  if (parsed->encoded_host().empty()) return invalid("no host");
  if (parsed->has_userinfo()) return invalid("it holds credentials");
  const std::uint16_t port = port_of(*parsed, secure);
  if (port == 0) return invalid("port out of range");

  return Address{.secure = secure,
                 .host = std::string(parsed->encoded_host()),
                 .port = port,
                 .target = target_of(*parsed),
                 .loopback = is_loopback(*parsed)};
}

}  // namespace nimbrale::platform::http

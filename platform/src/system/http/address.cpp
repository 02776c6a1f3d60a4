/*
 * Splits a URL from left to right: `take` moves the scheme, the "://" and the authority out of one
 * shared view in turn, and what remains becomes the target. Each piece is checked before the
 * `Address` is built, and the first one refused ends the parse with a BadRequest that names it.
 */
#include "platform/src/system/http/address.h"

#include "base/src/text.h"

// Not Boost.URL: its version 1.81 reads the host "127.0.0.1.example" as "127.0.0.1".
namespace nimbrale::platform::http {
namespace {

constexpr std::size_t kNowhere = std::string_view::npos;

auto invalid(const std::string& part) {
  return fail(HttpError{HttpError::Kind::BadRequest, "adresse non valide (" + part + ")"});
}

/// Cuts off, and gives, what comes before `position`.
std::string_view take(std::string_view& text, std::size_t position) {
  // `substr` clamps a position of npos, so a missing delimiter gives the whole text and leaves
  // `text` empty.
  const std::string_view taken = text.substr(0, position);
  text.remove_prefix(taken.size());
  return taken;
}

bool is_host(std::string_view host) {
  if (host.size() > 2 && host.starts_with('[') && host.ends_with(']')) {
    return is_alphanumeric_or(host.substr(1, host.size() - 2), ":.");
  }
  return !host.empty() && is_alphanumeric_or(host, "-._");
}

bool is_loopback(std::string_view host) {
  // Digits and dots alone may follow "127.", so a name like "127.0.0.1.example" does not count as
  // loopback.
  return equals_ignoring_ascii_case(host, "localhost") || host == "[::1]" ||
         (host.starts_with("127.") && host.find_first_not_of("0123456789.") == kNowhere);
}

/// From what follows the host, colon included; 0 when that is no port.
std::uint16_t parse_port(std::string_view text, bool secure) {
  if (text.empty() || text == ":") return secure ? 443 : 80;
  return parse_integer<std::uint16_t>(text.substr(1)).value_or(0);
}

}  // namespace

HttpResult<Address> parse_address(std::string_view url) {
  std::string_view rest = url.substr(0, url.find('#'));
  const std::string scheme = ascii_lower(take(rest, rest.find(':')));
  const bool secure = scheme == "https";
  if ((!secure && scheme != "http") || take(rest, 3) != "://") return invalid("schéma");

  std::string_view authority = take(rest, rest.find_first_of("/?"));
  // The search for the port's colon starts at the closing bracket, to pass over those of an IPv6
  // address: "[::1]:8080" gives the host "[::1]" and leaves ":8080". Without a closing bracket the
  // whole authority becomes the host, which `is_host` refuses.
  const std::size_t bracket = authority.starts_with('[') ? authority.find(']') : 0;
  const std::string_view host = take(authority, authority.find(':', bracket));
  if (!is_host(host)) return invalid("hôte");
  const std::uint16_t port = parse_port(authority, secure);
  if (port == 0) return invalid("port");
  if (!is_alphanumeric_or(rest, "-._~!$&'()*+,;=:@/?%[]")) return invalid("chemin");

  return Address{.secure = secure,
                 .host = std::string(host),
                 .port = port,
                 .target = (rest.starts_with('/') ? "" : "/") + std::string(rest),
                 .loopback = is_loopback(host)};
}

}  // namespace nimbrale::platform::http

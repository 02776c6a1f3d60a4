/*
 * Picks the service for a request by stripping prefixes from its decoded path: first the base
 * path, then the login root or the OCS root, and otherwise WebDAV. Services and checks report
 * failure as a Refusal, which TRY passes up to handle, where it becomes an XML error. OCS and
 * WebDAV requests are authenticated here before their service runs.
 */
#include "devserver/src/router.h"

#include <fmt/core.h>

#include "base/src/encoding.h"
#include "devserver/src/dav/dav.h"

namespace nimbrale::devserver {
namespace {

// With the base path "/cloud", "/cloud/ocs/v2.php/x" becomes "/ocs/v2.php/x", and then "x" once
// the OCS root is removed. An empty prefix matches everything and removes nothing.
std::optional<std::string_view> after(std::string_view text, std::string_view prefix) {
  if (!text.starts_with(prefix)) return std::nullopt;
  return text.substr(prefix.size());
}

Response error_response(const Refusal& refusal) {
  Response response = Response::xml(
      refusal.status, fmt::format("<d:error{}>\n  <s:message>{}</s:message>\n</d:error>",
                                  namespace_declarations(), xml_escape(refusal.message)));
  // HTTP requires a 401 to carry a challenge; it tells the client which scheme to use.
  if (refusal.status == 401) {
    response.headers.emplace_back("WWW-Authenticate", R"(Basic realm="Nimbrale", charset="UTF-8")");
  }
  return response;
}

}  // namespace

std::string Router::url() const {
  return fmt::format("http://127.0.0.1:{}{}", port_.load(), percent_encode(base_path_, "/-_.~"));
}

Response Router::handle(const Request& request, const ByteSource& body) {
  Outcome<Response> outcome = route(request, body);
  return outcome ? std::move(*outcome) : error_response(outcome.error());
}

Outcome<Response> Router::route(const Request& request, const ByteSource& body) {
  const auto path = after(request.path, base_path_);
  if (!path) return not_found();
  // Login flows come before any authentication in this function, as a client that is logging in
  // may have no password yet.
  if (const auto endpoint = after(*path, LoginFlows::kRoot)) {
    return logins_.serve(request, body, *endpoint, url());
  }
  if (const auto endpoint = after(*path, "/ocs/v2.php/")) {
    const Caller caller = TRY(accounts_.authenticate(request));
    return ocs_.serve(request, *endpoint, caller);
  }
  return route_dav(request, body);
}

Outcome<Response> Router::route_dav(const Request& request, const ByteSource& body) {
  // The address is parsed before the credentials are checked, so a malformed one is refused
  // whoever sends it.
  const DavAddress address = TRY(DavAddress::parse(base_path_ + "/remote.php/dav", request.path));
  const Caller caller = TRY(accounts_.authenticate(request));
  if (address.user != caller.account->user().id) return refuse(403, "This is another user's space");

  const DavCall call{request, body, address, caller.account->space()};
  if (address.area == "files") return serve_files(call);
  if (address.area == "uploads") return serve_uploads(call);
  if (address.area == "versions") return serve_versions(call);
  if (address.area == "trashbin") return serve_trash(call);
  return not_found();
}

}  // namespace nimbrale::devserver

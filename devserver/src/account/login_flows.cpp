/*
 * Serves the browser login from its opening to the delivery of a password. A flow is created with
 * two tokens, one for the page and one for polling, and waits in a shared list until an account is
 * attached to it. The poll that finds an account removes the flow and issues the password. The
 * page's address therefore does not reveal the token that collects the password.
 */
#include "devserver/src/account/login_flows.h"

#include <fmt/core.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "base/src/encoding.h"
#include "base/src/text.h"
#include "devserver/src/account/consent_page.h"
#include "platform/src/system/random.h"

namespace nimbrale::devserver {
namespace {

using Json = nlohmann::json;

constexpr std::string_view kPollEndpoint = "/poll";
constexpr std::string_view kPageEndpoint = "/flow/";
constexpr std::size_t kTokenBytes = 32;

/// Empty when the form has no such field.
std::string form_field(std::string_view form, const std::string& name) {
  for (const std::string_view field : split(form, "&")) {
    // The equals sign is part of the match, so "login" does not pick up a field named "login2".
    if (!field.starts_with(name + "=")) continue;
    std::string value(field.substr(name.size() + 1));
    // Has to come before the percent decoding, or an encoded plus would turn into a space:
    // "a+b%2Bc" must give "a b+c".
    std::ranges::replace(value, '+', ' ');
    return percent_decode(value);
  }
  return "";
}

}  // namespace

Outcome<Response> LoginFlows::serve(const Request& request, const ByteSource& body,
                                    std::string_view endpoint, const std::string& server_url) {
  const std::string form = TRY(read_all(body));
  const bool is_post = request.method == "POST";
  if (is_post && endpoint.empty()) return start(request, server_url);
  if (is_post && endpoint == kPollEndpoint) return poll(form, server_url);
  // A poll that is not a POST also ends here, as not found.
  if (!endpoint.starts_with(kPageEndpoint)) return not_found();
  const std::string_view page_token = endpoint.substr(kPageEndpoint.size());
  return is_post ? grant(page_token, form) : show_page(page_token);
}

bool LoginFlows::grant_all(Account& account) {
  bool granted = false;
  const auto flows = flows_.access();
  for (Flow& flow : *flows) {
    // A flow that already has an account keeps it; only those still waiting count as granted.
    if (flow.granted_by != nullptr) continue;
    flow.granted_by = &account;
    granted = true;
  }
  return granted;
}

Response LoginFlows::start(const Request& request, const std::string& server_url) {
  // The order follows the fields of `Flow`: page token, poll token, client name. The account stays
  // null until someone consents.
  const Flow flow{platform::random_hex(kTokenBytes), platform::random_hex(kTokenBytes),
                  request.header("User-Agent").value_or("Une application")};
  flows_.access()->push_back(flow);
  const std::string root = server_url + std::string(kRoot);
  const Json poll = {{"token", flow.poll_token},
                     {"endpoint", fmt::format("{}{}", root, kPollEndpoint)}};
  const std::string page = fmt::format("{}{}{}", root, kPageEndpoint, flow.page_token);
  return Response::json(Json{{"poll", poll}, {"login", page}}.dump());
}

Outcome<Response> LoginFlows::poll(std::string_view form, const std::string& server_url) {
  const auto flows = flows_.access();
  const auto flow = std::ranges::find(*flows, form_field(form, "token"), &Flow::poll_token);
  // A flow that waits for consent gets the same answer as an unknown token, so the client cannot
  // tell them apart and may just poll again.
  if (flow == flows->end() || flow->granted_by == nullptr) return not_found();
  Account& account = *flow->granted_by;
  // Erasing under the same lock as the search makes the delivery happen once, even if two polls
  // arrive together. The account belongs to another list, so the reference outlives the flow.
  flows->erase(flow);
  const Json credentials = {{"server", server_url},
                            {"loginName", account.user().login},
                            {"appPassword", account.issue_password()}};
  return Response::json(credentials.dump());
}

Response LoginFlows::show_page(std::string_view page_token) {
  const auto flows = flows_.access();
  const auto flow = std::ranges::find(*flows, page_token, &Flow::page_token);
  if (flow == flows->end()) return expired_page();
  return consent_page(flow->client_name, accounts_.find("")->user().login);
}

Response LoginFlows::grant(std::string_view page_token, std::string_view form) {
  Account* account = accounts_.find(form_field(form, "login"));
  // A mistyped name leaves the flow untouched, so the user can go back and send the form again.
  // This check comes first, so a wrong name on an expired page reports the name.
  if (account == nullptr) return unknown_user_page();
  const auto flows = flows_.access();
  const auto flow = std::ranges::find(*flows, page_token, &Flow::page_token);
  if (flow == flows->end()) return expired_page();
  // Until the client polls, a second consent on the same page replaces the account.
  flow->granted_by = account;
  return granted_page();
}

}  // namespace nimbrale::devserver

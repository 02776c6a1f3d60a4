#include "engine/src/dav/login_answers.h"

#include <fmt/core.h>

#include "base/src/text.h"
#include "platform/src/system/http/address.h"

namespace nimbrale::dav {
namespace {

bool is_https(std::string_view url) {
  constexpr std::string_view kScheme = "https://";
  return equals_ignoring_ascii_case(url.substr(0, kScheme.size()), kScheme);
}

EngineResult<void> check_secure(const LoginFlow& flow, std::string_view url) {
  if (!flow.https_only || is_https(url)) return {};
  return fail(EngineError::Other{"réponse de connexion non sécurisée : adresse https attendue"});
}

// Scheme, host and port, as addresses are compared: a server installed under a sub-path may
// answer with a path of its own.
bool on_same_server(std::string_view url, std::string_view server) {
  const auto address = platform::http::parse_address(url);
  const auto chosen = platform::http::parse_address(server);
  return address && chosen && address->secure == chosen->secure && address->port == chosen->port &&
         equals_ignoring_ascii_case(address->host, chosen->host);
}

EngineResult<void> check_on_server(const LoginFlow& flow, std::string_view url) {
  TRY(check_secure(flow, url));
  if (on_same_server(url, flow.server)) return {};
  return fail(EngineError::Other{fmt::format(
      "réponse de connexion refusée : elle désigne un autre serveur que {}", flow.server)});
}

EngineResult<std::string> required(const JsonAnswer& answer, std::string_view answer_name,
                                   std::string_view path) {
  std::optional<std::string> text = answer.text(path);
  if (!text) return fail(EngineError::Other{fmt::format("réponse {} sans {}", answer_name, path)});
  return std::move(*text);
}

}  // namespace

EngineResult<LoginFlow> read_login_flow(const JsonAnswer& answer, std::string_view server) {
  LoginFlow flow;
  flow.https_only = is_https(server);
  flow.server = trim_end(server, "/");
  flow.login = TRY(required(answer, "login/v2", "/login"));
  flow.endpoint = TRY(required(answer, "login/v2", "/poll/endpoint"));
  flow.token = TRY(required(answer, "login/v2", "/poll/token"));
  TRY(check_secure(flow, flow.login));
  TRY(check_on_server(flow, flow.endpoint));
  return flow;
}

EngineResult<Credentials> read_credentials(const JsonAnswer& answer, const LoginFlow& flow) {
  Credentials credentials;
  credentials.server = TRY(required(answer, "de connexion", "server"));
  credentials.login_name = TRY(required(answer, "de connexion", "loginName"));
  credentials.app_password = TRY(required(answer, "de connexion", "appPassword"));
  TRY(check_on_server(flow, credentials.server));
  return credentials;
}

}  // namespace nimbrale::dav

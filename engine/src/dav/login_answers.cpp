#include "engine/src/dav/login_answers.h"

#include <fmt/core.h>

#include "base/src/text.h"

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
  flow.login = TRY(required(answer, "login/v2", "/login"));
  flow.endpoint = TRY(required(answer, "login/v2", "/poll/endpoint"));
  flow.token = TRY(required(answer, "login/v2", "/poll/token"));
  TRY(check_secure(flow, flow.login));
  TRY(check_secure(flow, flow.endpoint));
  return flow;
}

EngineResult<Credentials> read_credentials(const JsonAnswer& answer, const LoginFlow& flow) {
  Credentials credentials;
  credentials.server = TRY(required(answer, "de connexion", "server"));
  credentials.login_name = TRY(required(answer, "de connexion", "loginName"));
  credentials.app_password = TRY(required(answer, "de connexion", "appPassword"));
  TRY(check_secure(flow, credentials.server));
  return credentials;
}

}  // namespace nimbrale::dav

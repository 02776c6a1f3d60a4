#include "engine/src/dav/login_flow.h"

#include <fmt/core.h>

#include "base/src/encoding.h"
#include "base/src/text.h"
#include "engine/src/dav/login_answers.h"

namespace nimbrale {

EngineResult<LoginFlow> login_flow_start(std::string_view server, std::string_view user_agent) {
  platform::HttpRequest request;
  request.method = "POST";
  request.url = fmt::format("{}/index.php/login/v2", trim_end(server, "/"));

  const auto http = TRY(over_network(platform::build_http_client(user_agent)));
  const auto response = TRY(over_network(http->send(request)));
  if (response->status() / 100 != 2) {
    return fail(EngineError::Other{fmt::format(
        "ce serveur ne propose pas la connexion par navigateur (réponse {})", response->status())});
  }
  const dav::JsonAnswer answer = TRY(dav::JsonAnswer::read(*response));
  return dav::read_login_flow(answer, server);
}

EngineResult<std::optional<Credentials>> login_flow_poll(const LoginFlow& flow,
                                                         std::string_view user_agent) {
  platform::HttpRequest request;
  request.method = "POST";
  request.url = flow.endpoint;
  request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
  request.body = platform::HttpBody::from_text("token=" + percent_encode(flow.token, ""));

  const auto http = TRY(over_network(platform::build_http_client(user_agent)));
  const auto response = TRY(over_network(http->send(request)));
  if (response->status() == 404) return std::nullopt;
  if (response->status() != 200) {
    return fail(
        EngineError::Other{fmt::format("connexion interrompue (réponse {})", response->status())});
  }
  const dav::JsonAnswer answer = TRY(dav::JsonAnswer::read(*response));
  return TRY(dav::read_credentials(answer, flow));
}

}  // namespace nimbrale

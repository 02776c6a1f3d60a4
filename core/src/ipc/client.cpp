#include "core/src/ipc/client.h"

#include <nlohmann/json.hpp>

#include "core/src/ipc/socket.h"
#include "platform/src/system/file.h"

namespace nimbrale::ipc {
namespace {

constexpr std::chrono::seconds kConnectLimit{3};

// Read at each call: a service that restarts has another port and another token.
TextResult<Endpoint> find_service(const platform::Path& service_dir) {
  const auto text = platform::read_file(endpoint_path(service_dir));
  if (!text) {
    return fail(text.error().kind == platform::SystemError::Kind::PermissionDenied
                    ? "lancez Nimbrale Serveur en tant qu'administrateur"
                    : "le service Nimbrale n'est pas démarré");
  }
  auto endpoint = read_endpoint(*text);
  if (!endpoint) return fail("le service Nimbrale n'a pas encore démarré");
  return endpoint;
}

bool is_answered_at_once(const Request& request) {
  return request.is<Request::State>() || request.is<Request::LoginCancel>() ||
         request.is<Request::SyncNow>() || request.is<Request::ConfirmDeletions>();
}

Reply decode_reply(std::string_view line) {
  auto reply = read_reply(line);
  if (!reply) return fail("réponse du service illisible");
  return std::move(*reply);
}

}  // namespace

Reply call(const platform::Path& service_dir, const Request& request,
           std::chrono::milliseconds patience) {
  const Endpoint endpoint = TRY(find_service(service_dir));
  const std::string envelope = TRY(envelope_text({endpoint.token, request}));
  auto connection = Connection::open(endpoint.port, kConnectLimit);
  if (!connection) return fail("le service Nimbrale ne répond pas");

  const TimeLimit limit = is_answered_at_once(request) ? TimeLimit(patience) : std::nullopt;
  TRY(connection->write_all(envelope + '\n', limit));
  const auto line = connection->read_line(std::string::npos, limit);
  if (!line) return fail("réponse du service interrompue : " + line.error());
  return decode_reply(*line);
}

}  // namespace nimbrale::ipc

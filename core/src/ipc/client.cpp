#include "core/src/ipc/client.h"

#include <nlohmann/json.hpp>

#include "core/src/ipc/proof.h"
#include "core/src/ipc/socket.h"
#include "platform/src/system/file.h"
#include "platform/src/system/random.h"

namespace nimbrale::ipc {
namespace {

constexpr std::chrono::seconds kConnectLimit{3};
// The service answers a challenge at once, from its loop; this is for a loaded computer.
constexpr std::chrono::seconds kProofLimit{10};
constexpr std::size_t kChallengeBytes = 32;
constexpr std::size_t kLongestProof = 1024;
// A flood of connections from another program closes ours until the oldest of its own have had
// their fair time: this outlasts it.
constexpr std::chrono::seconds kTryAgainFor{3};
constexpr std::chrono::milliseconds kPauseBetweenAttempts{200};

const std::string kNotTheService = "le programme qui répond n'est pas le service Nimbrale";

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
         request.is<Request::SyncNow>() || request.is<Request::ConfirmDeletions>() ||
         request.is<Request::ForgetUnrestored>();
}

Reply decode_reply(std::string_view line) {
  auto reply = read_reply(line);
  if (!reply) return fail("réponse du service illisible");
  return std::move(*reply);
}

enum class Refusal { NoListener, Cut, NotTheService };

// A program of any account may listen on the port of a service that has stopped without removing
// its endpoint: it must get neither the token nor the window's trust.
tl::expected<Connection, Refusal> reach_service(const Endpoint& endpoint) {
  auto connection = Connection::open(endpoint.port, kConnectLimit);
  if (!connection) return tl::unexpected(Refusal::NoListener);
  const std::string challenge = platform::random_hex(kChallengeBytes);
  if (!connection->write_all(challenge_text({challenge}) + '\n', kProofLimit)) {
    return tl::unexpected(Refusal::Cut);
  }
  const auto line = connection->read_line(kLongestProof, kProofLimit);
  if (!line || line->empty()) return tl::unexpected(Refusal::Cut);
  const auto proof = read_proof(*line);
  if (!proof ||
      !same_secret(proof->proof, service_proof(endpoint.token, endpoint.port, challenge))) {
    return tl::unexpected(Refusal::NotTheService);
  }
  return std::move(*connection);
}

// Nothing of the request has left when the connection is cut, so it may be tried again.
TextResult<Connection> reach_service(const Endpoint& endpoint, Clock& clock) {
  const Clock::Instant last_try = clock.monotonic() + kTryAgainFor;
  for (;;) {
    auto connection = reach_service(endpoint);
    if (connection) return std::move(*connection);
    if (connection.error() == Refusal::NotTheService) return fail(kNotTheService);
    if (connection.error() == Refusal::NoListener || clock.monotonic() >= last_try) {
      return fail("le service Nimbrale ne répond pas");
    }
    clock.sleep_for(kPauseBetweenAttempts, {});
  }
}

}  // namespace

tl::expected<Json, CallError> exchange(const platform::Path& service_dir, const Request& request,
                                       Clock& clock, std::chrono::milliseconds patience) {
  const auto before_sending = [](std::string text) { return CallError{std::move(text), false}; };
  const auto after_sending = [](std::string text) { return CallError{std::move(text), true}; };

  const Endpoint endpoint = TRY(find_service(service_dir).map_error(before_sending));
  const std::string envelope =
      TRY(envelope_text({endpoint.token, request}).map_error(before_sending));
  auto connection = TRY(reach_service(endpoint, clock).map_error(before_sending));

  const TimeLimit limit = is_answered_at_once(request) ? TimeLimit(patience) : std::nullopt;
  TRY(connection.write_all(envelope + '\n', limit).map_error(after_sending));
  const auto line = connection.read_line(std::string::npos, limit);
  if (!line)
    return tl::unexpected(after_sending("réponse du service interrompue : " + line.error()));
  // A service that stops while it works closes the connection without a line.
  if (line->empty()) return tl::unexpected(after_sending("réponse du service illisible"));
  // The service's own refusal is an answer.
  return decode_reply(*line).map_error(before_sending);
}

Reply call(const platform::Path& service_dir, const Request& request, Clock& clock,
           std::chrono::milliseconds patience) {
  return exchange(service_dir, request, clock, patience).map_error(&CallError::text);
}

}  // namespace nimbrale::ipc

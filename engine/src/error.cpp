/*
 * Describes an EngineError in two ways, a technical text() and a user_message() for the screen,
 * and sorts it for code that must decide whether to go on. text() visits all the cases of the
 * cause, while user_message() tests for the cases that need other words and leaves the rest to
 * text(). The sorting builds up in steps: asked_wait() reads the delay of an Http cause,
 * is_server_fault() gives way to that delay, kind() uses both, and is_fatal() rests on kind(). A
 * change to a lower step therefore shifts those above it.
 */
#include "engine/src/error.h"

#include <fmt/core.h>

#include "base/src/overloaded.h"
#include "base/src/unicode.h"
#include "engine/src/response_text.h"

namespace nimbrale {
namespace {

constexpr std::size_t kKeptBodyChars = 2000;
// A UTF-8 character takes at most 4 bytes, so reading 2000 * 4 = 8000 bytes is enough to hold 2000
// characters of any script.
constexpr std::size_t kMaxCharBytes = 4;
constexpr const char* kSpaceFullText = "espace Nimbrale plein";

/// The server's own explanation between parentheses, when the body holds one.
std::string server_message_suffix(std::string_view body) {
  constexpr std::string_view kOpen = "<s:message>";
  const std::size_t open = body.find(kOpen);
  // Both searches start at the beginning of the body, so a closing tag may come before the opening
  // one; the test on start then gives an empty suffix. For "<s:message>Bad</s:message>", open is
  // 0, start is 11 and close is 14, which gives " (Bad)". A body cut before its closing tag gives
  // nothing.
  const std::size_t close = body.find("</s:message>");
  if (open == std::string_view::npos || close == std::string_view::npos) return {};
  const std::size_t start = open + kOpen.size();
  return start < close ? fmt::format(" ({})", body.substr(start, close - start)) : "";
}

std::string network_sentence(const platform::HttpError& error) {
  return error.kind == platform::HttpError::Kind::Timeout
             ? "Nimbrale ne répond pas (délai dépassé), nouvel essai plus tard"
             : "connexion impossible à Nimbrale : vérifiez la connexion internet";
}

std::string status_sentence(int status) {
  switch (status) {
    case 400:
    case 403:
    case 415:
      return fmt::format("refusé par Nimbrale : nom ou contenu de fichier non accepté (code {})",
                         status);
    case 404:
      return "introuvable sur Nimbrale";
    case 409:
      return "dossier manquant sur Nimbrale, nouvel essai plus tard";
    case 412:
      return "modifié entre-temps sur Nimbrale, nouvel essai plus tard";
    case 413:
      return "fichier trop volumineux pour Nimbrale";
    case 423:
      return "fichier verrouillé sur Nimbrale, nouvel essai plus tard";
    case 429:
      return "trop de demandes envoyées à Nimbrale, nouvel essai plus tard";
    case 507:
      return kSpaceFullText;
    default:
      break;
  }
  // 507 has already returned above, so a full space is not announced as a passing outage. A 503
  // ends here; a 302 goes on to the general sentence.
  if (status >= 500 && status <= 599) {
    return fmt::format("Nimbrale est momentanément indisponible (code {}), nouvel essai plus tard",
                       status);
  }
  return fmt::format("réponse inattendue de Nimbrale (code {})", status);
}

std::string file_sentence(const platform::SystemError& error) {
  using Kind = platform::SystemError::Kind;
  switch (error.kind) {
    case Kind::InUse:
      return "fichier ouvert par un autre programme, nouvel essai plus tard";
    case Kind::NotFound:
      return "introuvable : déplacé ou supprimé pendant la sauvegarde";
    case Kind::PermissionDenied:
      return "accès refusé par Windows";
    case Kind::Link:
      return "un lien (raccourci système) se trouve à cette place : Nimbrale ne le suit pas";
    case Kind::NotADirectory:
      return "un fichier se trouve à la place d'un dossier";
    case Kind::IsADirectory:
      return "un dossier se trouve à la place d'un fichier";
    default:
      return error.code ? "erreur de fichier : " + error.text()
                        : "erreur de lecture ou d'écriture du fichier";
  }
}

}  // namespace

EngineError EngineError::from_response(std::string_view method, std::string_view label,
                                       platform::HttpResponse& response) {
  // A body that can't be read counts as empty, so the status is still reported. The limit is in
  // bytes here and in characters below, where the text is cut to its final length.
  const std::string body = read_text(response, kKeptBodyChars * kMaxCharBytes).value_or("");
  // retry_after stays empty, so an error built here has asked for no wait: a 503 sorts as Network
  // and a 404 as Other.
  return Http{.method = std::string(method),
              .url = std::string(label),
              .body = std::string(truncate_chars(body, kKeptBodyChars)),
              .status = response.status()};
}

std::string EngineError::text() const {
  const Overloaded describe{
      [](const Network& e) { return "connexion impossible au serveur : " + e.source.text(); },
      [](AuthRefused) { return "identifiants refusés par Nimbrale (reconnectez-vous)"; },
      [](SpaceFull) { return kSpaceFullText; },
      [](const Http& e) {
        return fmt::format("{} {} : réponse {}{}", e.method, e.url, e.status,
                           server_message_suffix(e.body));
      },
      [](const Io& e) { return fmt::format("{}: {}", e.path.display(), e.source.text()); },
      [](const Database& e) { return "base locale : " + e.text; },
      [](const BadResponse& e) { return "réponse du serveur illisible : " + e.text; },
      [](ChangedDuringUpload) { return "le fichier a changé pendant l'envoi"; },
      [](const ChecksumMismatch& e) {
        return fmt::format("empreinte différente sur le serveur (attendu {}, reçu {})", e.expected,
                           e.got);
      },
      [](Cancelled) { return "opération annulée"; },
      [](const Other& e) { return e.text; },
  };
  // The cases return either a literal or a std::string, and std::visit needs one return type for
  // all of them; the wrapping lambda converts each to std::string. A new case in Cause needs its
  // own lambda above, or this no longer compiles.
  return std::visit([&](const auto& cause) -> std::string { return describe(cause); }, cause_);
}

std::string EngineError::user_message() const {
  if (const auto* network = as<Network>()) return network_sentence(network->source);
  // Must come before the status test: a 429 with a delay gets this sentence, and a 429 without one
  // gets that of status_sentence().
  if (asked_wait()) {
    return "Nimbrale a demandé d'attendre avant de poursuivre, nouvel essai plus tard";
  }
  if (const auto* http = as<Http>()) return status_sentence(http->status);
  if (const auto* io = as<Io>()) return file_sentence(io->source);
  if (is<Database>()) return "base locale du connecteur indisponible : redémarrez Nimbrale";
  if (is<BadResponse>()) return "réponse de Nimbrale illisible, nouvel essai plus tard";
  if (is<ChecksumMismatch>()) {
    return "copie sur Nimbrale différente du fichier du PC, nouvel envoi prévu";
  }
  return text();
}

bool EngineError::is_file_in_use() const {
  const auto* io = as<Io>();
  return io != nullptr && io->source.kind == platform::SystemError::Kind::InUse;
}

std::optional<std::chrono::seconds> EngineError::asked_wait() const {
  const auto* http = as<Http>();
  return http != nullptr ? http->retry_after : std::nullopt;
}

FailureKind EngineError::kind() const {
  // Auth comes from the dedicated cause alone: an Http cause with status 401 ends up as Other.
  if (is<AuthRefused>()) return FailureKind::Auth;
  if (is<SpaceFull>()) return FailureKind::Quota;
  // The server is there and says so: nothing is offline.
  if (asked_wait().has_value()) return FailureKind::Wait;
  return is_server_fault() ? FailureKind::Network : FailureKind::Other;
}

bool EngineError::is_server_fault() const {
  // A 503 that carries a delay is a request to wait, not a fault; without the delay, the same 503
  // is a fault.
  if (asked_wait().has_value()) return false;
  const auto* http = as<Http>();
  return is<Network>() || (http != nullptr && http->status >= 500);
}

bool EngineError::is_fatal() const {
  // Database and Cancelled have to be named because kind() files them under Other. An Http 404 is
  // also Other and lets the pass go on, while a 500 is Network and stops it.
  return kind() != FailureKind::Other || is<Database>() || is<Cancelled>();
}

}  // namespace nimbrale

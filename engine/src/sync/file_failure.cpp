/*
 * Tells an error that concerns one file from one that stops the pass, and words what the user
 * reads when the server could not check a copy or list a folder.
 */
#include "engine/src/sync/file_failure.h"

#include <fmt/core.h>

#include "base/src/log.h"

namespace nimbrale {
namespace {

constexpr log::Target kLog{"nimbrale_sync::sync"};

bool server_answers(const PassContext& pass) {
  // Only whether the request succeeds matters here, not what the listing holds.
  DavClient& cloud = pass.engine.cloud;
  return cloud.propfind(cloud.file_url(pass.folder.remote_path), Depth::Item).has_value();
}

}  // namespace

bool ends_the_pass(const PassContext& pass, const EngineError& error) {
  if (!error.is_fatal()) return false;
  // The extra request is made just for a fatal server fault, and not once a stop is asked for.
  if (!error.is_server_fault() || pass.stop.stop_requested()) return true;
  if (!server_answers(pass)) return true;
  kLog.info("dossier {} : Nimbrale répond, l'échec ne concerne que ce fichier", pass.folder.id);
  return false;
}

// Said of a copy that is kept: the reason is the server's, not a fault of the user's file.
std::string unproven_text(const EngineError& error) {
  return fmt::format(
      "Nimbrale n'a pas pu revérifier ce fichier cette fois-ci ; sa copie est conservée et sera "
      "revérifiée au prochain contrôle — {}",
      error.user_message());
}

std::string unlisted_text(const EngineError& error) {
  const auto* http = error.as<EngineError::Http>();
  // An HTTP error shows its status, such as `code 503`; every other error is worded as a cut
  // connection.
  const std::string reason =
      http != nullptr ? fmt::format("code {}", http->status) : std::string("connexion coupée");
  return fmt::format(
      "Nimbrale n'a pas pu lire ce dossier ({}) : rien n'y est supprimé, nouvel essai au prochain "
      "passage",
      reason);
}

}  // namespace nimbrale

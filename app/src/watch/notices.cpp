/*
 * Compares each state with what was remembered from the one before, and turns the changes that
 * need the user into notices. Folder states are kept by id and the lost login as one flag, both
 * updated on each call even when no notice results. States must therefore be given in the order
 * they occur.
 */
#include "app/src/watch/notices.h"

#include <optional>
#include <utility>

namespace nimbrale {
namespace {

std::optional<std::string> folder_trouble(const FolderView& folder, const std::string& place) {
  switch (folder.state) {
    case FolderState::RootMissing:
      return "« " + folder.name + " » est introuvable sur " + place +
             ". Rien n'a été supprimé sur Nimbrale.";
    case FolderState::ConfirmDeletions:
      return "De nombreux fichiers ont disparu de « " + folder.name +
             " ». Rien n'a été supprimé sur Nimbrale : ouvrez Nimbrale pour vérifier.";
    case FolderState::QuotaExceeded:
      return "Votre espace Nimbrale est plein : les nouveaux fichiers ne sont plus protégés.";
    default:
      return std::nullopt;
  }
}

DesktopNotice reconnect_needed(const std::string& place) {
  return {"Nimbrale : reconnexion nécessaire",
          "Vos dossiers ne sont plus protégés tant que " + place + " n'est pas reconnecté."};
}

}  // namespace

Notices::Notices(Kind kind) : place_(kind == Kind::Poste ? "ce PC" : "ce serveur") {}

std::vector<DesktopNotice> Notices::raised_by(const UiState& state) {
  std::vector<DesktopNotice> raised;
  for (const FolderView& folder : state.folders) {
    if (!has_changed(folder)) continue;
    if (const auto trouble = folder_trouble(folder, place_)) {
      raised.push_back({"Nimbrale : action nécessaire", *trouble});
    }
  }
  // `exchange` stores the new value and yields the old one: false, true, true raises a single
  // notice, at the second call. A return to false makes the next loss news again.
  const bool was_lost = std::exchange(last_auth_lost_, state.live.auth_lost);
  if (state.live.auth_lost && !was_lost) raised.push_back(reconnect_needed(place_));
  return raised;
}

// A folder that was never seen counts as having been `New`.
bool Notices::has_changed(const FolderView& folder) {
  // A folder first seen as RootMissing is thus reported at once, and again if it recovers and then
  // goes missing anew.
  return std::exchange(seen_states_[folder.id], folder.state) != folder.state;
}

}  // namespace nimbrale

/*
 * Boils the folders and the live state down to one status: a tone, a title and a sentence.
 * `build_overall` asks a chain of functions in turn, and the first verdict wins, while an empty
 * one passes the question on. Setup comes first, then what waits for the user, interruptions, work
 * in progress, and last the outcome of the past passes, which always gives an answer. Inside each
 * function the order of the tests is a ranking too, so moving a test changes which message hides
 * which.
 */
#include "core/src/backend/overall.h"

#include "core/src/backend/wording.h"

#include <fmt/core.h>

#include <algorithm>
#include <optional>

namespace nimbrale {
namespace {

using Folders = std::vector<FolderView>;
using Verdict = std::optional<Overall>;

// The pointer leads into `folders` and is null when nothing matches, so it must not outlive the
// vector or a change to it.
template <class Predicate>
const FolderView* first(const Folders& folders, Predicate matches) {
  const auto found = std::find_if(folders.begin(), folders.end(), matches);
  return found == folders.end() ? nullptr : &*found;
}

const FolderView* first_in(const Folders& folders, FolderState state) {
  return first(folders, [state](const FolderView& folder) { return folder.state == state; });
}

// The plain spaces inside the quotation marks become no-break ones when `build_overall` typesets
// the sentence.
std::string quoted_name(const FolderView& folder) { return fmt::format("« {} »", folder.name); }

Verdict not_set_up(std::string_view place, bool connected, const Live& live,
                   const Folders& folders) {
  // Tested before the empty list below, because `build_state` leaves the folders empty without an
  // account: a disconnected user would otherwise be told to add folders.
  if (!connected) {
    return Overall{"off", "Non connecté",
                   fmt::format("Connectez {} à votre espace Nimbrale.", place)};
  }
  if (live.auth_lost) {
    return Overall{"warn", "Reconnexion nécessaire",
                   fmt::format("Nimbrale a refusé l'accès de {} (accès retiré). Reconnectez-vous "
                               "pour reprendre la protection.",
                               place)};
  }
  if (live.engine_error) {
    return Overall{"warn", "Le connecteur ne peut pas démarrer", *live.engine_error};
  }
  if (folders.empty()) {
    return Overall{"warn", "Aucun dossier protégé",
                   "Ajoutez les dossiers à protéger sur Nimbrale."};
  }
  return std::nullopt;
}

Verdict waiting_for_the_user(std::string_view place, const Folders& folders) {
  if (first_in(folders, FolderState::QuotaExceeded) != nullptr) {
    return Overall{"warn", "Espace Nimbrale plein",
                   "Les nouveaux fichiers ne sont plus envoyés. Libérez de l'espace ou augmentez "
                   "votre offre."};
  }
  // A restore left unfinished comes first: the question, if any, is about other files.
  const auto asks = [](const FolderView& folder) {
    // A folder with, say, 3 unrestored files is skipped here and left to `outcome_of_last_passes`,
    // provided that no other verdict comes before it.
    return folder.state == FolderState::ConfirmDeletions && folder.unrestored == 0;
  };
  if (const auto* folder = first(folders, asks)) {
    return Overall{"warn", "Confirmation demandée",
                   fmt::format("De nombreux fichiers ont disparu de {}. Rien n'a été supprimé sur "
                               "Nimbrale : vérifiez puis confirmez.",
                               quoted_name(*folder))};
  }
  if (const auto* folder = first_in(folders, FolderState::RootMissing)) {
    return Overall{"warn", "Dossier introuvable",
                   fmt::format("{} est introuvable sur {} (disque débranché, dossier déplacé ?). "
                               "Rien n'a été supprimé sur Nimbrale.",
                               quoted_name(*folder), place)};
  }
  return std::nullopt;
}

// A requested wait hides an outage, and either of them hides a stopped engine, so the last message
// appears only when neither explains the pause.
Verdict interrupted(const Live& live) {
  // The page adds the time of the next sending, which it tells in the user's own time.
  if (live.wait_until) {
    return Overall{"sync", "Nimbrale demande d'attendre",
                   "Les modifications seront envoyées à la fin de l'attente."};
  }
  if (live.offline_since) {
    return Overall{"off", "Hors ligne",
                   "Nimbrale est injoignable. Les modifications seront envoyées dès le retour de "
                   "la connexion."};
  }
  if (!live.running) {
    return Overall{"warn", "Protection arrêtée", "Le moteur de synchronisation est arrêté."};
  }
  return std::nullopt;
}

// Names the file for the two actions known here; any other action, or no current item, falls back
// to the folder's name.
std::string activity_text(const std::optional<Current>& current, const FolderView& folder) {
  if (current && current->action == "upload") return "Envoi de " + current->rel;
  if (current && current->action == "verify") return "Vérification de " + current->rel;
  return "Analyse de " + quoted_name(folder);
}

std::string restore_text(const std::optional<Current>& current, const FolderView& folder) {
  // A total of zero means that there is no count to show yet, and "0 / 0" would tell the user
  // nothing.
  if (!current || current->total == 0) {
    return fmt::format("Préparation de la restauration dans {}", quoted_name(folder));
  }
  return fmt::format("{} : {}", quoted_name(folder), restore_count_text(*current));
}

Verdict at_work(const Live& live, const Folders& folders) {
  // A folder under restore can be busy as well, so this test must precede the next one or the
  // restore would be announced as a synchronisation. `LiveState` then gives the restore as the
  // current item, which is what `restore_text` counts.
  if (const auto* folder = first(folders, [](const FolderView& view) { return view.restoring; })) {
    return Overall{"sync", "Restauration en cours…", restore_text(live.current, *folder)};
  }
  if (const auto* folder = first(folders, [](const FolderView& view) { return view.busy; })) {
    return Overall{"sync", "Synchronisation en cours…", activity_text(live.current, *folder)};
  }
  if (const auto* folder = first_in(folders, FolderState::New)) {
    return Overall{"sync", "Première copie en préparation",
                   fmt::format("{} va être copié sur Nimbrale.", quoted_name(*folder))};
  }
  return std::nullopt;
}

// Both words agree with the count: 1 gives "1 fichier non revérifié", 3 gives "3 fichiers non
// revérifiés".
std::string unverified_count(std::int64_t count) {
  return count_text(count, "fichier") + " non " + agreed(count, "revérifié");
}

// Recognises the refusal by its wording alone. If either message is reworded where it is produced,
// the search fails silently and the user is told to wait for a retry instead of renaming.
bool name_refused(const FileError& error) {
  return error.message.find("nom de fichier non pris en charge") != std::string::npos ||
         error.message.find("nom ou contenu de fichier non accepté") != std::string::npos;
}

// Retrying never mends a name that the server refuses: only the user can, by renaming.
std::string unsent_advice(std::int64_t unsent, const Folders& folders) {
  std::int64_t refused = 0;
  std::int64_t listed = 0;
  for (const FolderView& folder : folders) {
    for (const FileError& error : folder.errors) {
      // Errors from a check concern files that were sent, so they have no place in advice about
      // unsent ones.
      if (error.from_check) continue;
      ++listed;
      if (name_refused(error)) ++refused;
    }
  }
  const bool one = unsent == 1;
  // All the unsent files may be blamed on their names only if each of them is listed. With 5
  // unsent but 3 listed, all 3 refused, the other 2 have unknown reasons, and the mixed advice
  // below is given.
  if (refused > 0 && refused == listed && listed == unsent) {
    return one ? "Nimbrale refuse son nom : renommez-le pour qu'il soit envoyé."
               : "Nimbrale refuse leur nom : renommez-les pour qu'ils soient envoyés.";
  }
  if (refused > 0) {
    return "Renommez ceux dont Nimbrale refuse le nom ; les autres seront réessayés "
           "automatiquement.";
  }
  return one ? "Il n'a pas pu être envoyé pour l'instant et sera réessayé automatiquement."
             : "Ils n'ont pas pu être envoyés pour l'instant et seront réessayés automatiquement.";
}

// Files not sent come first; files sent but not proved again are named beside them, since the
// user would otherwise take them for protected.
Overall waiting_files(std::int64_t unsent, std::int64_t unverified, const Folders& folders) {
  // With 2 unsent and 1 unverified, the title reads "2 fichiers en attente et 1 fichier non
  // revérifié", and the detail goes on with "Un autre a été envoyé, mais Nimbrale n'a pas pu le
  // vérifier de nouveau."
  std::string title = count_text(unsent, "fichier") + " en attente";
  std::string detail = unsent_advice(unsent, folders);
  if (unverified > 0) {
    const bool one = unverified == 1;
    title += " et " + unverified_count(unverified);
    detail += fmt::format(" {} {} {} été {}, mais Nimbrale n'a pas pu {} vérifier de nouveau.",
                          one ? "Un" : number_text(unverified), agreed(unverified, "autre"),
                          one ? "a" : "ont", agreed(unverified, "envoyé"), one ? "le" : "les");
  }
  return {"warn", std::move(title), std::move(detail)};
}

Overall outcome_of_last_passes(const Folders& folders) {
  const auto has_failed = [](const FolderView& folder) {
    // Either sign is enough, since a failure can be present while the state says something else.
    // Its text is preferred to `last_error`.
    return folder.state == FolderState::Error || folder.failure;
  };
  if (const auto* folder = first(folders, has_failed)) {
    return {"warn", "Dernière synchronisation en échec",
            fmt::format("{} : {}", quoted_name(*folder),
                        folder->failure.value_or(folder->last_error.value_or("")))};
  }
  if (const auto* folder =
          first(folders, [](const FolderView& view) { return view.unrestored > 0; })) {
    // The count is that of the first such folder, not a sum, because the sentence sends the user
    // to that one folder.
    const std::int64_t count = folder->unrestored;
    return {"warn", count_text(count, "fichier") + " non " + agreed(count, "restauré"),
            fmt::format("{} copie reste sur Nimbrale : relancez la restauration dans {}.",
                        count == 1 ? "Sa" : "Leur", quoted_name(*folder))};
  }
  std::int64_t unsent = 0;
  std::int64_t unverified = 0;
  for (const FolderView& folder : folders) {
    // `error_count` includes the unverified files: 5 errors of which 2 are unverified leave 3
    // unsent. The subtraction relies on the second count never exceeding the first.
    unsent += folder.error_count - folder.unverified_count;
    unverified += folder.unverified_count;
  }
  if (unsent > 0) return waiting_files(unsent, unverified, folders);
  if (unverified > 0) {
    const bool one = unverified == 1;
    return {
        "warn", unverified_count(unverified),
        fmt::format("{} été {}, mais Nimbrale n'a pas pu {} vérifier de nouveau. La "
                    "vérification sera refaite au prochain contrôle quotidien.",
                    one ? "Il a" : "Ils ont", agreed(unverified, "envoyé"), one ? "le" : "les")};
  }
  return {"ok", "Tous vos dossiers sont protégés",
          "Chaque fichier envoyé est vérifié par Nimbrale."};
}

}  // namespace

std::string restore_count_text(const Current& restore) {
  const auto done = static_cast<std::int64_t>(restore.done);
  const auto total = static_cast<std::int64_t>(restore.total);
  const auto identical = static_cast<std::int64_t>(restore.identical);
  // The noun agrees with the total, not with the files done, so one file out of two still gives "1
  // / 2 fichiers restaurés". `done` includes the identical files, which is why they are subtracted
  // below to get those really restored.
  std::string text = fmt::format("{} / {}", number_text(done), count_text(total, "fichier"));
  if (identical == 0) return text + " " + agreed(total, "restauré");
  return fmt::format("{} : {} {}, {} déjà {}", text, number_text(done - identical),
                     agreed(done - identical, "restauré"), number_text(identical),
                     agreed(identical, "identique"));
}

Overall build_overall(Kind kind, bool connected, const Live& live, const Folders& folders) {
  // The lambda brings each verdict to a single exit, so that none can skip the typesetting.
  Overall overall = [&] {
    const std::string_view place = kind == Kind::Serveur ? "ce serveur" : "ce PC";
    if (auto verdict = not_set_up(place, connected, live, folders)) return *verdict;
    if (auto verdict = waiting_for_the_user(place, folders)) return *verdict;
    if (auto verdict = interrupted(live)) return *verdict;
    if (auto verdict = at_work(live, folders)) return *verdict;
    return outcome_of_last_passes(folders);
  }();
  // Works on the finished text, so folder names and error messages inserted into it are typeset
  // too.
  overall.title = typeset(overall.title);
  overall.detail = typeset(overall.detail);
  return overall;
}

}  // namespace nimbrale

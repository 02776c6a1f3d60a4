/*
 * Checks how build_overall turns the account, the live state and the folders into one level, title
 * and detail. The first test starts with every trouble present and takes them away one by one, so
 * each step rests on what the steps before it left: moving or adding one changes the verdicts
 * after it. The second test pins a single ranking, that of an unfinished restore over held
 * deletions.
 */
#include "core/src/backend/overall.h"

#include <gtest/gtest.h>

#include "core/tests/support/plain_text.h"

namespace nimbrale {
namespace {

// Counts, errors and flags keep their defaults, so a test sets only those it is about.
FolderView folder(std::string name, FolderState state) {
  FolderView view;
  view.name = std::move(name);
  view.state = state;
  return view;
}

// Everything is wrong at first; each trouble that goes uncovers the next. The folders come in the
// reverse of that order, so that a folder's place cannot pass for its rank.
TEST(Overall, TellsTheGravestTroubleFirst) {
  bool connected = false;
  Live live;
  live.auth_lost = true;
  live.engine_error = "verrou pris";
  live.offline_since = 1;
  live.wait_until = 2;
  std::vector<FolderView> folders;
  // Captures by reference, so each call judges the values as they are at that moment.
  const auto verdict = [&](Kind kind = Kind::Poste) {
    const Overall overall = build_overall(kind, connected, live, folders);
    return plain(overall.level + " | " + overall.title + " | " + overall.detail);
  };

  EXPECT_EQ(verdict(), "off | Non connecté | Connectez ce PC à votre espace Nimbrale.");
  connected = true;
  // The kind changes only the wording here: "ce serveur" in place of "ce PC".
  EXPECT_EQ(verdict(Kind::Serveur),
            "warn | Reconnexion nécessaire | Nimbrale a refusé l'accès de ce serveur (accès "
            "retiré). Reconnectez-vous pour reprendre la protection.");
  live.auth_lost = false;
  EXPECT_EQ(verdict(), "warn | Le connecteur ne peut pas démarrer | verrou pris");
  live.engine_error.reset();
  // Having no folder outranks the outage and the wait, which are both still set.
  EXPECT_EQ(verdict(),
            "warn | Aucun dossier protégé | Ajoutez les dossiers à protéger sur Nimbrale.");

  folders = {folder("A", FolderState::Partial),      folder("B", FolderState::Error),
             folder("C", FolderState::New),          folder("D", FolderState::Ok),
             folder("E", FolderState::RootMissing),  folder("F", FolderState::ConfirmDeletions),
             folder("G", FolderState::QuotaExceeded)};
  // The error count includes the unverified files: of these 3, 2 were sent and 1 is waiting.
  folders[0].error_count = 3;
  folders[0].unverified_count = 2;  // sent, and waiting for nothing but the next check
  folders[1].error_count = 2;
  folders[1].last_error = "ancienne";
  folders[3].busy = true;
  EXPECT_EQ(verdict(),
            "warn | Espace Nimbrale plein | Les nouveaux fichiers ne sont plus envoyés. Libérez de "
            "l'espace ou augmentez votre offre.");
  // Each pop_back removes the gravest folder left, here G, and lets the one before it speak.
  folders.pop_back();
  EXPECT_EQ(verdict(),
            "warn | Confirmation demandée | De nombreux fichiers ont disparu de « F ». Rien n'a "
            "été supprimé sur Nimbrale : vérifiez puis confirmez.");
  folders.pop_back();
  EXPECT_EQ(verdict(),
            "warn | Dossier introuvable | « E » est introuvable sur ce PC (disque débranché, "
            "dossier déplacé ?). Rien n'a été supprimé sur Nimbrale.");
  folders.pop_back();
  // Both the wait and the outage are set, and the wait is told first.
  EXPECT_EQ(verdict(),
            "sync | Nimbrale demande d'attendre | Les modifications seront envoyées à la fin de "
            "l'attente.");
  live.wait_until.reset();
  EXPECT_EQ(verdict(),
            "off | Hors ligne | Nimbrale est injoignable. Les modifications seront envoyées dès le "
            "retour de la connexion.");
  live.offline_since.reset();
  // The engine has been stopped since the start, but this is told only once no outage or wait
  // explains the silence.
  EXPECT_EQ(verdict(), "warn | Protection arrêtée | Le moteur de synchronisation est arrêté.");
  live.running = true;

  // D is busy without a current action, which reads as an analysis of the folder.
  EXPECT_EQ(verdict(), "sync | Synchronisation en cours… | Analyse de « D »");
  // Uploading and verifying name the file; a deletion falls back to the analysis text.
  for (const auto& [action, detail] :
       {std::pair("upload", "Envoi de a.txt"), std::pair("verify", "Vérification de a.txt"),
        std::pair("delete", "Analyse de « D »")}) {
    live.current = Current{action, "a.txt", 0, 0};
    EXPECT_EQ(verdict(), std::string("sync | Synchronisation en cours… | ") + detail);
  }
  folders.pop_back();
  EXPECT_EQ(verdict(), "sync | Première copie en préparation | « C » va être copié sur Nimbrale.");
  folders.pop_back();

  EXPECT_EQ(verdict(), "warn | Dernière synchronisation en échec | « B » : ancienne");
  // A failure of the live run counts even when the stored state is Ok, and its text wins over the
  // stored last_error.
  folders[1].state = FolderState::Ok;
  folders[1].failure = "récente";
  EXPECT_EQ(verdict(), "warn | Dernière synchronisation en échec | « B » : récente");
  folders[1].failure.reset();
  const std::string later =
      " | Ils n'ont pas pu être envoyés pour l'instant et seront réessayés automatiquement.";
  // A has 3 errors less 2 unverified, so 1 waiting; B adds 2, which makes 3 waiting and 2
  // unverified.
  EXPECT_EQ(verdict(), "warn | 3 fichiers en attente et 2 fichiers non revérifiés" + later +
                           " 2 autres ont été envoyés, mais Nimbrale n'a pas pu les vérifier de "
                           "nouveau.");
  folders.pop_back();
  folders[0].unverified_count = 1;
  // With B gone and 1 unverified, A's 3 errors leave 2 waiting. One unverified file also switches
  // that part to the singular.
  EXPECT_EQ(verdict(), "warn | 2 fichiers en attente et 1 fichier non revérifié" + later +
                           " Un autre a été envoyé, mais Nimbrale n'a pas pu le vérifier de "
                           "nouveau.");
  folders[0].error_count = 1;
  folders[0].unverified_count = 0;
  EXPECT_EQ(verdict(),
            "warn | 1 fichier en attente | Il n'a pas pu être envoyé pour l'instant et "
            "sera réessayé automatiquement.");
  // Retrying never mends a name that the server refuses.
  folders[0].errors = {{"a:b", "nom de fichier non pris en charge"}};
  // The only error is a refused name, so the promise of a retry gives way to the request to
  // rename.
  EXPECT_EQ(verdict(),
            "warn | 1 fichier en attente | Nimbrale refuse son nom : renommez-le pour "
            "qu'il soit envoyé.");
  folders[0].error_count = 2;
  folders[0].errors.push_back({"c", "fichier ouvert dans un autre programme"});
  // One refused name and one file in use: the detail has to cover both remedies.
  EXPECT_EQ(verdict(),
            "warn | 2 fichiers en attente | Renommez ceux dont Nimbrale refuse le nom ; "
            "les autres seront réessayés automatiquement.");
  folders[0].errors.clear();
  folders[0].error_count = 1;
  const std::string again =
      " vérifier de nouveau. La vérification sera refaite au prochain "
      "contrôle quotidien.";
  // 1 error less 1 unverified leaves nothing waiting, so the title speaks of the check alone.
  folders[0].unverified_count = 1;
  EXPECT_EQ(verdict(),
            "warn | 1 fichier non revérifié | Il a été envoyé, mais Nimbrale n'a pas "
            "pu le" +
                again);
  folders[0].error_count = folders[0].unverified_count = 2;
  EXPECT_EQ(verdict(),
            "warn | 2 fichiers non revérifiés | Ils ont été envoyés, mais Nimbrale "
            "n'a pas pu les" +
                again);
  folders[0].error_count = folders[0].unverified_count = 0;
  EXPECT_EQ(
      verdict(),
      "ok | Tous vos dossiers sont protégés | Chaque fichier envoyé est vérifié par Nimbrale.");
}

// Files on their way back are no deletion to confirm, and the restore's own notice says so.
TEST(Overall, PutsAnUnfinishedRestoreBeforeTheQuestionOfItsFolder) {
  Live live;
  live.running = true;
  std::vector<FolderView> folders{folder("A", FolderState::ConfirmDeletions)};
  // The two counts differ, so the title shows which one was used: 1607, not 900.
  folders[0].pending_deletions = 900;
  folders[0].unrestored = 1607;

  const Overall overall = build_overall(Kind::Poste, true, live, folders);

  EXPECT_EQ(plain(overall.title), "1 607 fichiers non restaurés");
  EXPECT_EQ(plain(overall.detail),
            "Leur copie reste sur Nimbrale : relancez la restauration dans « A ».");
}

}  // namespace
}  // namespace nimbrale

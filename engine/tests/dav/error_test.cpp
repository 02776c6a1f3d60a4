/*
 * Pins down how an EngineError presents itself: the text for the log, the French sentence for the
 * user, the failure kind, and whether it ends a pass. The errors are built by hand, mostly through
 * two small makers, so neither a server nor a disk takes part. Texts and sentences are compared
 * whole, so a change of wording in the engine has to be made in these tables too.
 */
#include "engine/src/error.h"

#include <gtest/gtest.h>

namespace nimbrale {
namespace {

using E = EngineError;
using HttpKind = platform::HttpError::Kind;
using IoKind = platform::SystemError::Kind;

// Method and path are fixed, so rows differ by status and body alone; text() opens with them, as
// in "PUT a : réponse 403".
E http(int status, std::string body = "") { return E::Http{"PUT", "a", std::move(body), status}; }
// The path ends in 0xFF, which is not valid UTF-8. The expected texts show U+FFFD in its place, so
// the I/O rows also check that an unprintable path still gives a readable text.
E io(IoKind kind, std::optional<int> code) {
  return E::Io{platform::Path("a\xFF"), {kind, code, "raté"}};
}

// Timeout and Transport share the log's prefix but not the sentence: the first blames the server,
// the second the user's connection. An I/O error without a code loses its "(os error N)" and,
// under Other, its detail in the sentence too.
TEST(EngineErrorText, ExplainsEachCaseToTheLogAndToTheUser) {
  const struct {
    E error;
    const char* text;
    const char* sentence;  // Null when it is the text.
  } cases[] = {
      {E::Network{{HttpKind::Timeout, "lent"}}, "connexion impossible au serveur : lent",
       "Nimbrale ne répond pas (délai dépassé), nouvel essai plus tard"},
      {E::Network{{HttpKind::Transport, "coupé"}}, "connexion impossible au serveur : coupé",
       "connexion impossible à Nimbrale : vérifiez la connexion internet"},
      {E::AuthRefused{}, "identifiants refusés par Nimbrale (reconnectez-vous)", nullptr},
      {E::SpaceFull{}, "espace Nimbrale plein", nullptr},
      {io(IoKind::InUse, 32), "a\uFFFD: raté (os error 32)",
       "fichier ouvert par un autre programme, nouvel essai plus tard"},
      {io(IoKind::NotFound, 2), "a\uFFFD: raté (os error 2)",
       "introuvable : déplacé ou supprimé pendant la sauvegarde"},
      {io(IoKind::PermissionDenied, 5), "a\uFFFD: raté (os error 5)", "accès refusé par Windows"},
      {io(IoKind::Other, 112), "a\uFFFD: raté (os error 112)",
       "erreur de fichier : raté (os error 112)"},
      {io(IoKind::Other, {}), "a\uFFFD: raté", "erreur de lecture ou d'écriture du fichier"},
      {E::Database{"x"}, "base locale : x",
       "base locale du connecteur indisponible : redémarrez Nimbrale"},
      {E::BadResponse{"x"}, "réponse du serveur illisible : x",
       "réponse de Nimbrale illisible, nouvel essai plus tard"},
      {E::ChangedDuringUpload{}, "le fichier a changé pendant l'envoi", nullptr},
      {E::ChecksumMismatch{"aa", "bb"}, "empreinte différente sur le serveur (attendu aa, reçu bb)",
       "copie sur Nimbrale différente du fichier du PC, nouvel envoi prévu"},
      {E::Cancelled{}, "opération annulée", nullptr},
      {E::Other{"autre chose"}, "autre chose", nullptr},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.error.text(), c.text);
    EXPECT_EQ(c.error.user_message(), c.sentence != nullptr ? c.sentence : c.text);
  }
}

// The bodies are empty, so the sentence comes from the status alone. 599 still counts as a server
// that is down for a while, whereas 600, just past that range, is an unexpected answer.
TEST(EngineErrorText, PutsAStatusInWords) {
  const std::pair<int, const char*> cases[] = {
      {415, "refusé par Nimbrale : nom ou contenu de fichier non accepté (code 415)"},
      {404, "introuvable sur Nimbrale"},
      {409, "dossier manquant sur Nimbrale, nouvel essai plus tard"},
      {412, "modifié entre-temps sur Nimbrale, nouvel essai plus tard"},
      {413, "fichier trop volumineux pour Nimbrale"},
      {423, "fichier verrouillé sur Nimbrale, nouvel essai plus tard"},
      {429, "trop de demandes envoyées à Nimbrale, nouvel essai plus tard"},
      {507, "espace Nimbrale plein"},
      {599, "Nimbrale est momentanément indisponible (code 599), nouvel essai plus tard"},
      {600, "réponse inattendue de Nimbrale (code 600)"},
  };
  for (const auto& [status, sentence] : cases) EXPECT_EQ(http(status).user_message(), sentence);
}

TEST(EngineErrorText, QuotesOnlyAWholeServerMessage) {
  EXPECT_EQ(http(403, "<e><s:message>Quota &amp; co</s:message></e>").text(),
            "PUT a : réponse 403 (Quota &amp; co)");
  // Nothing, an empty message, one never closed, one never opened, and a whole one after a stray
  // closing tag: in the last, the stray tag is enough to have nothing quoted.
  for (const char* body : {"", "<s:message></s:message>", "<s:message>x", "x</s:message>",
                           "</s:message><s:message>x</s:message>"}) {
    EXPECT_EQ(http(403, body).text(), "PUT a : réponse 403") << body;
  }
}

// Kind and fatality are separate: Other ends the pass for a database error or a cancellation, but
// not for a file in use. Among statuses, 500 is fatal and 499 is not.
TEST(EngineErrorKind, TellsWhatEndsAPassFromWhatConcernsOneFile) {
  const struct {
    E error;
    FailureKind kind;
    bool fatal;
  } cases[] = {
      {E::Network{}, FailureKind::Network, true},
      {http(500), FailureKind::Network, true},
      {E::AuthRefused{}, FailureKind::Auth, true},
      {E::SpaceFull{}, FailureKind::Quota, true},
      {E::Database{}, FailureKind::Other, true},
      {E::Cancelled{}, FailureKind::Other, true},
      {http(499), FailureKind::Other, false},
      // A server that asks to wait is there, but the next file would fare no better.
      {E::Http{.status = 429, .retry_after = std::chrono::seconds(1)}, FailureKind::Wait, true},
      {E::Http{.status = 503, .retry_after = std::chrono::seconds(1)}, FailureKind::Wait, true},
      {io(IoKind::InUse, 32), FailureKind::Other, false},
      {E::BadResponse{}, FailureKind::Other, false},
      {E::ChangedDuringUpload{}, FailureKind::Other, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.error.kind(), c.kind) << c.error.text();
    EXPECT_EQ(c.error.is_fatal(), c.fatal) << c.error.text();
  }
  EXPECT_TRUE(io(IoKind::InUse, 32).is_file_in_use());
  EXPECT_FALSE(io(IoKind::PermissionDenied, 5).is_file_in_use());
}

}  // namespace
}  // namespace nimbrale

/*
 * Checks a protected folder's copy on a fake server and the repairs that follow. Most tests write
 * files and sync them, then damage the copy through `cloud` or make requests fail through
 * `server.inject`, and run `verify`. That call re-hashes files by PATCH within a budget and
 * carries the report of a sync pass, which sends again what was found wrong. Tests then compare
 * the discrepancies, the file errors and the folder's state, and `on_server()` with `on_disk()`.
 * The clock moves by hand, because the dates of earlier checks decide which file is checked next.
 */
#include <fmt/core.h>

#include "engine/tests/protected_folder.h"
#include "platform/testing/unreadable.h"

namespace nimbrale {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::Field;
using testing::Pair;

using Verifying = ProtectedFolder;

TEST_F(Verifying, FindsAndRepairsEveryKindOfDamage) {
  for (const char* rel : {"a/f", "a/g/h", "b", "c/f", "d", "e", "f", "g", "sain"})
    write(rel, "1234");
  sync();
  cloud.remove(remote("a"));
  cloud.remove(remote("b"));
  // `b` was sent as a file and is now a folder, while `c` below goes the other way, so a change of
  // type is covered in both directions.
  cloud.put(remote("b/intrus"), "x");
  cloud.remove(remote("c"));
  cloud.put(remote("c"), "x");
  cloud.put(remote("d"), "12345");
  // Still four bytes, so the size cannot give it away as it does for `d`, which grows from 4 to 5.
  cloud.put(remote("e"), "4321");
  // The bytes are the ones that were sent, but the new file carries no checksum. It must still be
  // reported, as replaced rather than as modified.
  cloud.put(remote("f"), "1234", {.with_checksum = false});
  cloud.corrupt(remote("g"));

  const VerifyReport report = verify();

  // A missing or replaced folder gives one entry under its own name: `a` stands for both `a/f` and
  // `a/g/h`.
  EXPECT_THAT(report.discrepancies,
              ElementsAre(Pair("a", "absent de Nimbrale"), Pair("b", "type différent sur Nimbrale"),
                          Pair("c", "type différent sur Nimbrale"),
                          Pair("d", "taille différente sur Nimbrale"),
                          Pair("e", "contenu modifié sur Nimbrale"),
                          Pair("f", "contenu remplacé sur Nimbrale"),
                          Pair("g", "empreinte différente sur Nimbrale")));
  // Nine files were written, but they lie under eight top-level names, the intact `sain` included.
  EXPECT_EQ(report.compared, 8U);
  EXPECT_EQ(report.sync.state, FolderState::Ok);
  // Equality also proves that `b/intrus`, which has no local counterpart, is gone from the server.
  EXPECT_EQ(on_server(), on_disk());
  EXPECT_EQ(folder().last_verify_at, clock.now_unix_secs());
}

TEST_F(Verifying, DoesNotAdoptTheOnlyFileWhenItIsDamaged) {
  write("seul", "1234");
  sync();
  cloud.corrupt(remote("seul"));
  // One upload shows that the damaged copy was replaced by the local file instead of being taken
  // as it stands.
  EXPECT_EQ(verify().sync.uploaded, 1U);
}

TEST_F(Verifying, SendsEverythingAgainWhenTheRemoteRootIsGone) {
  write("f", "x");
  write("d/f", "x");
  sync();
  cloud.remove("Sauvegardes PC");

  EXPECT_EQ(verify().sync.state, FolderState::Ok);

  EXPECT_EQ(on_server(), on_disk());
}

TEST_F(Verifying, SpendsItsBudgetOnTheFilesCheckedLongestAgo) {
  write_many("f", 3);
  sync();
  std::vector<std::string> checked;
  for (int day = 0; day < 4; ++day) {
    // Each check needs its own date, or the files could not be ranked by age.
    clock.advance(24h);
    EXPECT_EQ(verify(1).content_checked, 1U);
    checked.push_back(activities.front().rel);
  }
  // The fourth check comes back to `f0`, whose last check is by then three days old, against two
  // for `f1` and one for `f2`.
  EXPECT_THAT(checked, ElementsAre("f0", "f1", "f2", "f0"));
  EXPECT_EQ(verify(0).content_checked, 0U);
}

TEST_F(Verifying, GoesOnPastAFileThatTheServerWillNotRehash) {
  write("bloqué", "1234");
  write("copie", "1234");
  sync();
  cloud.corrupt(remote("copie"));
  const auto locked = server.inject({"PATCH", "bloqué"}, devserver::Fault::status(423));

  const VerifyReport report = verify();

  EXPECT_THAT(report.discrepancies,
              ElementsAre(Pair("copie", "empreinte différente sur Nimbrale")));
  // The one upload is `copie`. The file that could not be re-hashed is not sent again, since
  // nothing shows that its copy is bad.
  EXPECT_EQ(report.sync.uploaded, 1U);
  EXPECT_EQ(on_server(), on_disk());
  const auto unchecked =
      ElementsAre(Field(&FileError::message,
                        "Nimbrale n'a pas pu revérifier ce fichier cette fois-ci ; sa copie est "
                        "conservée et sera revérifiée au prochain contrôle — "
                        "fichier verrouillé sur "
                        "Nimbrale, nouvel essai plus tard"));
  EXPECT_THAT(file_errors(), unchecked);
  EXPECT_EQ(folder().state, FolderState::Partial);
  EXPECT_EQ(folder().last_error, "1 fichier(s) non vérifié(s) sur Nimbrale");
  // One unchecked file does not hold back the date of the check, unlike a folder that cannot be
  // listed.
  EXPECT_EQ(folder().last_verify_at, clock.now_unix_secs());

  // Until a check proves the copy, whatever the passes in between, and though the file is touched.
  write("bloqué", "1234");
  EXPECT_EQ(sync().state, FolderState::Partial);
  EXPECT_THAT(file_errors(), unchecked);
  clock.advance(24h);
  locked.clear();
  // With room for a single file, the check goes to the one in doubt and not to `copie`.
  EXPECT_EQ(verify(1).content_checked, 1U);
  EXPECT_EQ(activities.front().rel, "bloqué");
  EXPECT_EQ(folder().state, FolderState::Ok);
  EXPECT_THAT(file_errors(), testing::IsEmpty());
}

// A file that cannot be read while its copy is unproved, whichever comes first, proves nothing of
// that copy: once the file can be read again with the same content, it is sent again with its
// re-hash, which the server still refuses, and the folder is still not ok.
TEST_F(Verifying, KeepsADoubtThroughAnErrorOfSendingUntilAProof) {
  write("a", "1234");
  sync();
  const auto locked = server.inject({"PATCH", "Docs/a"}, devserver::Fault::status(423));
  // `from_check` tells a doubt left by a check from an error of sending. Both make the folder
  // `Partial`, so the state alone would not show which one remains.
  const auto doubt = ElementsAre(
      testing::AllOf(Field(&FileError::from_check, true),
                     Field(&FileError::message, testing::HasSubstr("fichier verrouillé"))));

  // The check fails on a file in error for its sending...
  {
    // The content is the same, but writing it again makes the next pass read the file, which
    // `unreadable` prevents until the end of the block.
    write("a", "1234");
    const platform::test::Unreadable unreadable(disk.at(local("a")));
    EXPECT_EQ(sync().state, FolderState::Partial);
    verify();
  }
  EXPECT_EQ(sync().state, FolderState::Partial);
  EXPECT_THAT(file_errors(), doubt);

  // ... or the sending fails on a file in doubt.
  {
    write("a", "1234");
    const platform::test::Unreadable unreadable(disk.at(local("a")));
    EXPECT_EQ(sync().state, FolderState::Partial);
  }
  EXPECT_EQ(sync().state, FolderState::Partial);
  EXPECT_THAT(file_errors(), doubt);

  locked.clear();
  clock.advance(24h);
  verify();
  EXPECT_EQ(folder().state, FolderState::Ok);
  EXPECT_THAT(file_errors(), testing::IsEmpty());
}

// A proxy that gives up on one large file answers so, while the server answers all the rest.
TEST_F(Verifying, GoesOnPastAFileWhoseRehashFailsWhileTheServerAnswers) {
  for (const int status : {504, 500}) {
    SCOPED_TRACE(status);
    for (const char* rel : {"a", "b", "c"}) write(rel, "1234");
    sync();
    cloud.corrupt(remote("b"));
    const auto failing = server.inject({"PATCH", "Docs/a"}, devserver::Fault::status(status));

    const VerifyReport report = verify();

    EXPECT_THAT(report.discrepancies, ElementsAre(Pair("b", "empreinte différente sur Nimbrale")));
    // `b` and `c` count, even though `b` turns out damaged; `a` gave no answer and does not.
    EXPECT_EQ(report.content_checked, 2U);
    EXPECT_EQ(report.sync.uploaded, 1U);
    EXPECT_EQ(on_server(), on_disk());
    // The failing re-hash is asked for three times in all, without keeping the check from the
    // other files.
    EXPECT_EQ(server.requests({"PATCH", "Docs/a"}).size(), 3U);
    EXPECT_THAT(file_errors(),
                ElementsAre(Field(
                    &FileError::message,
                    fmt::format("Nimbrale n'a pas pu revérifier ce fichier cette fois-ci ; sa "
                                "copie est conservée et sera revérifiée au prochain contrôle — "
                                "Nimbrale est "
                                "momentanément indisponible (code {}), nouvel essai "
                                "plus tard",
                                status))));
    EXPECT_EQ(folder().state, FolderState::Partial);
    EXPECT_EQ(folder().last_verify_at, clock.now_unix_secs());

    // The fault and the error it left must both be gone before the next round installs the other
    // status.
    failing.clear();
    clock.advance(24h);
    verify();
    EXPECT_THAT(file_errors(), testing::IsEmpty());
  }
}

TEST_F(Verifying, ChecksAFileProvedWhileTheDateWasAheadFirst) {
  constexpr auto kThreeYears = std::chrono::hours(24 * 365 * 3);
  write_many("f", 3);
  sync();
  clock.move_date(kThreeYears);
  write("f0", "autre");
  sync();
  // The proof of `f0` is now dated almost three years ahead. Ranked by date alone it would come
  // last, after `f1` and `f2`, and stay unchecked for all that time.
  clock.move_date(-kThreeYears);
  clock.advance(24h);

  EXPECT_EQ(verify(1).content_checked, 1U);

  EXPECT_EQ(activities.front().rel, "f0");
}

TEST_F(Verifying, EndsWhenTheServerFailsButStillSendsTheOthers) {
  write("bloqué", "x");
  write("perdu", "x");
  sync();
  const std::optional<std::int64_t> checked = folder().last_verify_at;
  clock.advance(25h);
  cloud.remove(remote("perdu"));
  write("nouveau", "x");
  server.inject({"PATCH", "bloqué"}, devserver::Fault::status(500));
  // Past the listing, the server answers no question about the folder either.
  server.inject({"PROPFIND"}, devserver::Fault::status(500).skipping(1));

  EXPECT_TRUE(must_fail(try_verify()).is<EngineError::Http>());

  // A check that ended early must not pass for a complete one, so the date stays as it was.
  EXPECT_EQ(folder().last_verify_at, checked);
  // The sync pass ran despite the error: `perdu` is back and `nouveau` has been sent.
  EXPECT_EQ(on_server(), on_disk());
}

TEST_F(Verifying, EndsWithoutItsSyncPassWhenTheServerAsksToWait) {
  write("a", "x");
  sync();
  // Gives a sync pass something to send, so that the absence of any PUT below proves that none
  // ran.
  write("b", "x");
  server.inject({"PATCH"}, devserver::Fault::status(429));

  EXPECT_EQ(must_fail(try_verify()).asked_wait(), 60s);

  // A request to wait is obeyed at once: no second try, and no other file.
  EXPECT_EQ(requests("PATCH"), 1U);
  EXPECT_EQ(requests("PUT"), 0U);
}

TEST_F(Verifying, EndsAtAStopWithoutItsSyncPass) {
  write_many("f", 2);
  sync();
  server.inject({"PATCH"}, devserver::Fault::hook([&](const auto&) { stop.request_stop(); }));

  EXPECT_TRUE(must_fail(try_verify()).is<EngineError::Cancelled>());

  EXPECT_THAT(activities, ElementsAre(testing::Field(&Activity::action, Activity::Verify)));
}

// A real server answers so for a folder that it cannot read, at every try, and lists the rest.
TEST_F(Verifying, ChecksAndSendsTheRestPastASubFolderThatTheServerCannotList) {
  for (const char* rel : {"a.txt", "d/f4.txt", "d/sous/f5.txt", "e/g1.txt"}) write(rel, "avant");
  sync();
  const std::optional<std::int64_t> checked_before = folder().last_verify_at;
  cloud.remove(remote("a.txt"));
  write("e/g1.txt", "après");
  const auto unreadable = server.inject({"PROPFIND", "Docs/d"}, devserver::Fault::status(500));
  clock.advance(25h);

  const VerifyReport report = verify();

  EXPECT_THAT(report.discrepancies, ElementsAre(Pair("a.txt", "absent de Nimbrale")));
  EXPECT_EQ(report.sync.state, FolderState::Partial);
  EXPECT_EQ(on_server(), on_disk());
  // What could not be listed is not taken for absent or for superfluous, so nothing is deleted.
  EXPECT_EQ(requests("DELETE"), 0U);
  const std::string why =
      "Nimbrale n'a pas pu lire ce dossier (code 500) : rien n'y est supprimé, nouvel essai au "
      "prochain passage";
  // One error on `d` covers everything below it, `d/sous` included.
  EXPECT_THAT(file_errors(), ElementsAre(Field(&FileError::rel, "d")));
  EXPECT_EQ(folder().last_error, "« d » : " + why);
  EXPECT_EQ(folder().last_verify_at, checked_before);

  unreadable.clear();
  EXPECT_EQ(verify().sync.state, FolderState::Ok);
  EXPECT_EQ(folder().last_verify_at, clock.now_unix_secs());
}

// After a reinstall the index is empty and the first pass reads the server's earlier copy.
TEST_F(Verifying, TakesUpAnEarlierCopyPastASubFolderThatTheServerCannotList) {
  for (const char* rel : {"a.txt", "d/f4.txt", "e/g1.txt"}) {
    write(rel, "pareil");
    cloud.put(remote(rel), "pareil");
  }
  write("e/nouveau.txt", "nouveau");
  const auto unreadable = server.inject({"PROPFIND", "Docs/d"}, devserver::Fault::status(500));

  const PassReport report = sync();

  EXPECT_EQ(report.state, FolderState::Partial);
  // `a.txt` and `e/g1.txt` are recognised as already sent. `d/f4.txt` is identical too, but cannot
  // be adopted while its folder is unreadable.
  EXPECT_EQ(report.adopted, 2U);
  EXPECT_EQ(on_server(), on_disk());
  EXPECT_THAT(file_errors(), ElementsAre(Field(&FileError::rel, "d")));
  unreadable.clear();
  EXPECT_EQ(sync().state, FolderState::Ok);
}

TEST_F(Verifying, DoesNotLeaveAFolderOkWhenItCannotListItsCopy) {
  sync();
  write("pas encore envoyé", "x");
  server.inject({"PROPFIND"}, devserver::Fault::status(500));
  must_fail(try_verify());
  // The earlier sync had nothing to complain of; the failed check must replace that state.
  EXPECT_EQ(folder().state, FolderState::Error);
}

}  // namespace
}  // namespace nimbrale

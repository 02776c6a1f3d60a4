/*
 * Tests how a sync pass carries local deletions to the server, and when it holds them back to ask
 * first. The guard tests sync a few files, remove some on disk and run another pass, where a hold
 * shows as a pending count, the state ConfirmDeletions and no DELETE request. They then answer
 * with confirm() or sync(shown) and check which files go. The others cover refused or interrupted
 * deletions, changed types and the program's own folder. Request counts belong to the latest pass,
 * so they are read before another runs.
 */
#include "engine/tests/protected_folder.h"
#include "platform/testing/disk.h"
#include "platform/testing/unreadable.h"

namespace nimbrale {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Pair;

class Deleting : public ProtectedFolder {
 protected:
  // A small threshold keeps the folders small.
  Deleting() { engine.mass_delete_min = 3; }

  // Runs a pass itself, so a call moves the scenario on as well as checking it. `missing` counts
  // files: a removed directory of four is held as 4.
  void expect_held(std::uint64_t missing) {
    EXPECT_EQ(sync().pending_deletions, missing);
    EXPECT_EQ(folder().state, FolderState::ConfirmDeletions);
    EXPECT_EQ(requests("DELETE"), 0U);
  }

  /// At the real threshold: 20 of 39 files go and are held. Gives the question as it was shown.
  DeletionAnswer hold_twenty() {
    // Both conditions are met by the narrowest margin: the count reaches 20, and twice 20 is 40,
    // just more than 39.
    engine.mass_delete_min = 20;
    write_many("a", 20);
    write_many("b", 19);
    sync();
    for (int n = 0; n < 20; ++n) remove("a" + std::to_string(n));
    expect_held(20);
    return question();
  }

  /// Then the other 19 go too.
  DeletionAnswer hold_twenty_then_lose_the_rest() {
    const DeletionAnswer shown = hold_twenty();
    // No pass runs after these removals, so the question held still names 20 files while 39 are
    // missing.
    for (int n = 0; n < 19; ++n) remove("b" + std::to_string(n));
    return shown;
  }
};

struct GuardCase {
  int staying;
  int going;
  bool held;
};

class Guard : public ProtectedFolder, public testing::WithParamInterface<GuardCase> {};

TEST_P(Guard, HoldsBackFromTwentyFilesAndOverHalf) {
  const GuardCase given = GetParam();
  // This directory stays on disk even when no file does. Without it the {0, 19} case would empty
  // the root, and an emptied root is held however few files it had.
  disk.mkdir(local("reste"));
  write_many("reste/", given.staying);
  write_many("part/", given.going);
  sync();
  remove("part");

  const PassReport report = sync();

  EXPECT_EQ(report.pending_deletions, given.held ? given.going : 0);
  EXPECT_EQ(requests("DELETE"), given.held ? 0U : 1U);
  EXPECT_EQ(cloud.exists(remote("part")), given.held);
}

// 20 of 39 is held. 20 of 40 is exactly half, and more than half is needed. 19 of 19 is over half
// but stays under twenty.
INSTANTIATE_TEST_SUITE_P(Deleting, Guard,
                         testing::Values(GuardCase{19, 20, true}, GuardCase{20, 20, false},
                                         GuardCase{0, 19, false}));

TEST_F(Deleting, TakesAMissingRootForNoDeletion) {
  write("f", "x");
  sync();
  const std::optional<std::int64_t> checked = folder().last_verify_at;
  clock.advance(std::chrono::hours(25));
  disk.rename("Docs", "Débranché");

  EXPECT_EQ(verify().sync.state, FolderState::RootMissing);

  EXPECT_EQ(requests(), 0U);
  EXPECT_EQ(folder().last_error,
            "dossier introuvable sur ce PC : rien n'est supprimé sur Nimbrale");
  EXPECT_EQ(folder().last_verify_at, checked);
}

TEST_F(Deleting, HoldsAnEmptiedFolderHoweverSmallUntilConfirmed) {
  write_many("f", 2);
  sync();
  // Two files are under the threshold of 3; the hold comes from the root being left empty.
  remove("f0");
  remove("f1");
  expect_held(2);
  EXPECT_EQ(folder().last_error,
            "2 fichiers supprimés d'un coup : confirmation demandée avant de les retirer de "
            "Nimbrale");

  // The root is no longer empty, yet the hold stands until it is answered. It stops deletions, not
  // uploads.
  write("nouveau", "x");
  expect_held(2);
  EXPECT_TRUE(cloud.exists(remote("nouveau")));

  EXPECT_EQ(confirm().deleted, 2U);
  EXPECT_EQ(folder().state, FolderState::Ok);
  EXPECT_EQ(on_server(), on_disk());
}

// The confirmation may come hours later, when the folder's pass has waited behind another one.
TEST_F(Deleting, AConfirmationLetsGoOnlyOfWhatTheUserWasAskedAbout) {
  hold_twenty_then_lose_the_rest();

  // The pass finds 39 files missing, but the answer covers 20. The other 19 are weighed by
  // themselves: under the threshold, they are held because nothing is left on disk.
  const PassReport confirmed = confirm();

  EXPECT_EQ(confirmed.deleted, 20U);
  EXPECT_EQ(requests("DELETE"), 20U);
  EXPECT_EQ(server.requests({"DELETE", "Docs/b"}).size(), 0U);
  EXPECT_EQ(on_server().size(), 19U);
  EXPECT_EQ(folder().state, FolderState::ConfirmDeletions);
  EXPECT_EQ(folder().pending_deletions, 19);
  EXPECT_EQ(folder().last_error,
            "19 fichiers supprimés d'un coup : confirmation demandée avant de les retirer de "
            "Nimbrale");

  EXPECT_EQ(confirm().deleted, 19U);
  EXPECT_EQ(folder().state, FolderState::Ok);
  EXPECT_EQ(on_server(), on_disk());
}

// The window still shows the first count when another pass has asked again with a larger one.
TEST_F(Deleting, AConfirmationOfAnotherCountThanTheOneHeldDeletesNothing) {
  const DeletionAnswer shown = hold_twenty_then_lose_the_rest();
  expect_held(39);

  EXPECT_EQ(sync(shown).deleted, 0U);
  EXPECT_EQ(requests("DELETE"), 0U);
  EXPECT_EQ(on_server().size(), 39U);
  EXPECT_EQ(folder().state, FolderState::ConfirmDeletions);
  EXPECT_EQ(folder().pending_deletions, 39);
  EXPECT_EQ(folder().last_error,
            "39 fichiers supprimés d'un coup : confirmation demandée avant de les retirer de "
            "Nimbrale");

  EXPECT_EQ(confirm().deleted, 39U);
  EXPECT_EQ(requests("DELETE"), 39U);
  EXPECT_EQ(folder().state, FolderState::Ok);
  EXPECT_EQ(on_server(), on_disk());
}

// One file is put back and another deleted: the count is the same, the question is not.
TEST_F(Deleting, AConfirmationOfAnotherListOfTheSameCountDeletesNothing) {
  const DeletionAnswer shown = hold_twenty();
  // Still 20 missing, but a0 is off the list and b5 is on it. Compared by count alone, the old
  // answer would let b5 go unasked.
  write("a0", "de retour");
  remove("b5");
  expect_held(20);
  EXPECT_NE(question(), shown);

  EXPECT_EQ(sync(shown).deleted, 0U);
  EXPECT_EQ(requests("DELETE"), 0U);
  EXPECT_EQ(folder().state, FolderState::ConfirmDeletions);
  EXPECT_EQ(folder().pending_deletions, 20);

  EXPECT_EQ(confirm().deleted, 20U);
  EXPECT_EQ(on_server(), on_disk());
}

// A confirmation that the pass has taken is not asked for again after the service stops.
TEST_F(Deleting, AConfirmationOutlivesAPassCutDuringItsDeletions) {
  engine.mass_delete_min = 20;
  write_many("a", 30);
  write_many("b", 9);
  sync();
  for (int n = 0; n < 30; ++n) remove("a" + std::to_string(n));
  expect_held(30);
  server.inject(
      {"DELETE"},
      devserver::Fault::hook([&](const auto&) { stop.request_stop(); }).skipping(9).once());
  EXPECT_TRUE(must_fail(try_sync(question())).is<EngineError::Cancelled>());
  const std::size_t before = requests("DELETE");
  EXPECT_GE(before, 9U);
  EXPECT_LT(before, 30U);

  stop = {};
  write("neuf", "x");
  // Were the answer forgotten, this pass could ask again: with ten files gone, 20 of the 29 still
  // recorded are missing, which meets both conditions.
  const PassReport rest = sync();
  EXPECT_EQ(rest.pending_deletions, 0U);
  EXPECT_EQ(requests("DELETE"), 30U - before);
  EXPECT_EQ(folder().state, FolderState::Ok);
  EXPECT_EQ(on_server(), on_disk());
}

TEST_F(Deleting, WeighsWhatWentSinceTheQuestionAgainstWhatRemains) {
  write_many("a", 4);
  write_many("b", 2);
  sync();
  for (const char* rel : {"a0", "a1", "a2", "a3"}) remove(rel);
  write_many("neuf", 3);
  // Four of six are missing. The same pass sends the three new files, which brings the recorded
  // ones to nine.
  expect_held(4);
  for (const char* rel : {"b0", "b1", "neuf0", "neuf1"}) remove(rel);

  // Four of nine files would be too few to ask about, but not four of the five that remain.
  EXPECT_EQ(confirm().pending_deletions, 4U);
  EXPECT_EQ(requests("DELETE"), 4U);

  // Three of the four come back, which leaves neuf1 for the second answer to delete.
  write_many("b", 2);
  write("neuf0", "contenu");
  confirm();
  EXPECT_EQ(on_server(), on_disk());
}

TEST_F(Deleting, KeepsHoldingUntilTheLastFileIsBack) {
  write("reste", "x");
  write_many("d/", 4);
  sync();
  remove("d");
  expect_held(4);

  // One missing file of five would not be held by itself; the hold begun with four lasts until
  // that one is back too.
  write_many("d/", 3);
  expect_held(1);

  // The next passes end in different ways: root missing, directory unreadable, upload refused.
  // None of them may lift the hold.
  disk.rename("Docs", "Débranché");
  sync();
  disk.rename("Débranché", "Docs");
  expect_held(1);

  {
    const platform::test::Unreadable hidden(disk.at(local("d")));
    EXPECT_EQ(sync().state, FolderState::Partial);
  }
  expect_held(1);

  write("neuf", "x");
  server.inject({"PUT"}, devserver::Fault::status(507).once());
  must_fail(try_sync());
  expect_held(1);

  write("d/3", "contenu");
  EXPECT_EQ(sync().state, FolderState::Ok);
  EXPECT_THAT(cloud.trash(), IsEmpty());
}

TEST_F(Deleting, KeepsHoldingWhenThePassThatAskedIsCutShort) {
  write_many("f", 3);
  sync();
  for (const char* rel : {"f0", "f1", "f2"}) remove(rel);
  write_many("chiffré", 5);
  // Four uploads succeed and the fifth ends the pass, so the index then lists seven files, three
  // of them missing. The hold has to be recorded before the uploads for the next pass to keep it.
  server.inject({"PUT"}, devserver::Fault::status(507).skipping(4).once());
  must_fail(try_sync());

  // With the four files just sent, the three missing ones are no longer over half.
  expect_held(3);
}

// One file of two, under the threshold, would be deleted at once. A second engine on the same
// index sets the hold while the pass reads the server, so the pass has to look for a hold again
// before it deletes.
TEST_F(Deleting, HonoursAHoldThatCameAfterThePassBegan) {
  write_many("f", 2);
  sync();
  remove("f0");
  const auto hold = [&](const auto&) { must(open_engine().index.hold_deletions(id, 2)); };
  server.inject({"PROPFIND"}, devserver::Fault::hook(hold).once());

  EXPECT_EQ(verify().sync.pending_deletions, 1U);
}

TEST_F(Deleting, LeavesToTheNextPassWhatWasRefusedOrStopped) {
  engine.mass_delete_min = 4;
  write_many("f", 4);
  sync();
  remove("f0");
  remove("f1");
  // This refusal does not end the pass: f1 is still deleted, and f0 stays recorded for a later
  // try.
  server.inject({"DELETE", "f0"}, devserver::Fault::status(423).once());
  EXPECT_EQ(sync().state, FolderState::Partial);
  EXPECT_THAT(on_server(), ElementsAre(testing::Key("f0"), testing::Key("f2"), testing::Key("f3")));

  remove("f2");
  // f0, left over from the pass before, is deleted first; the stop asked during its DELETE leaves
  // f2 in place.
  server.inject({"DELETE"}, devserver::Fault::hook([&](const auto&) { stop.request_stop(); }));
  EXPECT_TRUE(must_fail(try_sync()).is<EngineError::Cancelled>());
  EXPECT_THAT(on_server(), ElementsAre(testing::Key("f2"), testing::Key("f3")));

  stop = std::stop_source();
  sync();
  EXPECT_EQ(on_server(), on_disk());
}

// A file that the server cannot delete, at every try, while it answers all else.
TEST_F(Deleting, MakesADeletionThatTheServerFailsThatFilesOwnError) {
  for (const int status : {500, 423}) {
    SCOPED_TRACE(status);
    // Two of three files go, over half but under the threshold of 3, so the guard does not step
    // in.
    write("d/f4.txt", "x");
    write("autre.txt", "avant");
    write("sans/bloqué", "x");
    sync();
    remove("d/f4.txt");
    // The old directory has to leave the server before a file can take its name, so a failed
    // deletion holds up the new content too.
    remove("sans");
    write("sans", "maintenant un fichier");
    write("autre.txt", "après");
    const auto failing = server.inject({"DELETE", "f4"}, devserver::Fault::status(status));
    server.inject({"DELETE", "Docs/sans"}, devserver::Fault::status(status));

    for (int pass = 0; pass < 2; ++pass) {
      const PassReport report = sync();
      EXPECT_EQ(report.state, FolderState::Partial);
      EXPECT_THAT(report.errors,
                  ElementsAre(Pair("sans", HasSubstr("pas encore supprimé de Nimbrale")),
                              Pair("d/f4.txt", HasSubstr("pas encore supprimé de Nimbrale"))));
    }
    EXPECT_EQ(cloud.read(remote("autre.txt")), "après");
    EXPECT_TRUE(cloud.exists(remote("d/f4.txt")));

    server.clear_faults();
    EXPECT_EQ(sync().state, FolderState::Ok);
    EXPECT_EQ(on_server(), on_disk());
    // Frees the name, which the next round uses for a directory again.
    remove("sans");
  }
}

TEST_F(Deleting, FollowsAChangeOfLetterCase) {
  write("Lettres/a", "x");
  sync();
  disk.rename(local("Lettres"), local("lettres"));
  sync();
  EXPECT_EQ(on_server(), on_disk());

  sync();
  EXPECT_EQ(requests(), 0U);
}

TEST_F(Deleting, ReplacesAnItemThatChangedItsType) {
  write("fichier", "x");
  write("dossier/f", "x");
  sync();
  remove("fichier");
  remove("dossier");
  write("fichier/f", "y");
  write("dossier", "y");

  EXPECT_EQ(sync().state, FolderState::Ok);

  EXPECT_EQ(on_server(), on_disk());
  // The old items lie in the trash as two pieces, the directory together with its file.
  EXPECT_EQ(cloud.trash().size(), 2U);
}

TEST_F(Deleting, ReplacesNothingWhileTheGuardHolds) {
  write("fichier", "x");
  write_many("dossier/", 2);
  sync();
  const auto before = on_server();
  remove("fichier");
  remove("dossier");
  write("fichier/sous/f", "y");
  write("dossier", "y");

  // A file whose place is taken by a directory counts as missing too: fichier and the two in
  // dossier make 3. The new items wait as well, since sending one would first delete what the
  // server holds under that name.
  expect_held(3);
  EXPECT_EQ(verify().sync.pending_deletions, 3U);
  EXPECT_EQ(on_server(), before);
  EXPECT_THAT(file_errors(), IsEmpty());

  confirm();
  EXPECT_EQ(on_server(), on_disk());
}

// As when the program's data lies in the user's profile, and the profile is protected.
TEST_F(Deleting, LeavesTheProgramsOwnFolderOutAndDeletesWhatWasSentOfIt) {
  write("AppData/autre", "gardé");
  write("AppData/Nimbrale/state.db", "index");
  write("AppData/Nimbrale/journal/service.log", "journal");
  sync();
  ASSERT_TRUE(cloud.exists(remote("AppData/Nimbrale/state.db")));

  // Where the disk ignores letter case, the folder is given in another spelling and has to be
  // recognised all the same.
  const char* spelling = platform::test::kCaseSensitiveNames ? "Nimbrale" : "NIMBRALE";
  engine.own_folder = disk.at(local("AppData")) / spelling;
  const PassReport report = sync();

  EXPECT_EQ(report.state, FolderState::Ok);
  EXPECT_THAT(report.skipped, IsEmpty());
  // Two of three files are deleted, one short of the threshold, so nothing is asked.
  EXPECT_EQ(on_server(), (TempDir::Snapshot{{"AppData/", ""}, {"AppData/autre", "gardé"}}));
  write("AppData/Nimbrale/state.db", "plus tard");
  sync();
  EXPECT_EQ(requests("PUT"), 0U);
}

}  // namespace
}  // namespace nimbrale

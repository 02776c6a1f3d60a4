/*
 * Tests what a sync pass sends, what it records in the index and how it goes on after a failure. A
 * typical test writes files, runs a pass, compares on_server() with on_disk() and counts requests.
 * PUT sends content, PATCH has the server hash its copy again, MKCOL makes a directory and MOVE
 * assembles a file sent in parts. Faults refuse a request, and hooks change the disk or the server
 * in the middle of a pass. A fault without once() or times() lasts until it is cleared, and
 * request counts start anew with a pass.
 */
#include <fmt/core.h>

#include "engine/tests/protected_folder.h"
#include "platform/testing/unreadable.h"
#include "tests/support/log_capture.h"

namespace nimbrale {
namespace {

using devserver::Fault;
using testing::Contains;
using testing::ElementsAre;
using testing::Field;
using testing::IsEmpty;
using testing::Key;
using testing::Pair;

class Sending : public ProtectedFolder {
 protected:
  // Threshold and part size are the same: with 4, a file of 4 bytes goes whole and one of 10 goes
  // in parts of 4, 4 and 2.
  void use_chunks_of(std::uint64_t bytes) { engine.chunk_threshold = engine.chunk_size = bytes; }

  // Runs `happening` after the server has handled the first matching request, so that a test can
  // step in between two requests of one pass. The function is copied into the hook, but what it
  // captured by reference has to outlive the pass.
  void during(devserver::RequestFilter request, const std::function<void()>& happening) {
    const auto hook = [happening](const devserver::Request&) { happening(); };
    server.inject(std::move(request), Fault::hook(hook).after_handling().once());
  }
};

TEST_F(Sending, CopiesAndVerifiesATreeThenLeavesItAlone) {
  // Two names of 150 characters make a path longer than the 260 that plain Windows calls accept.
  const std::string deep = std::string(150, 'd') + "/" + std::string(150, 'e') + "/été #1 %.txt";
  write(deep, "profond");
  write("vide", "");
  disk.write(local("ancien"), "1970", 0);
  disk.mkdir(local("dossier vide"));

  const PassReport first = sync();

  EXPECT_EQ(on_server(), on_disk());
  EXPECT_EQ(first.uploaded, 3U);
  // The two levels of the deep path and the empty directory; the root is not counted.
  EXPECT_EQ(first.dirs_created, 3U);
  EXPECT_EQ(requests("PATCH"), 3U);
  EXPECT_EQ(folder().state, FolderState::Ok);
  const Entry entry = must(engine.index.entries(id)).at(deep);
  const devserver::FileInfo stored = cloud.stat(remote(deep)).value();
  EXPECT_EQ(entry.fileid, std::to_string(stored.id));
  EXPECT_EQ(entry.verified_at, clock.now_unix_secs());
  // The index keeps nanoseconds and the server whole seconds; equality shows that the file's own
  // time went up with it.
  EXPECT_EQ(entry.mtime_ns, stored.mtime * 1'000'000'000);

  // An unchanged folder costs no request at all, not even a listing.
  EXPECT_EQ(sync().unchanged, 3U);
  EXPECT_EQ(requests(), 0U);
}

TEST_F(Sending, SendsAnEditButNotATouch) {
  write("édité", "avant");
  write("touché", "pareil");
  sync();
  write("édité", "après");
  write("touché", "pareil");

  EXPECT_EQ(sync().unchanged, 1U);

  EXPECT_THAT(server.requests({"PUT"}),
              ElementsAre(Field(&devserver::Request::path, testing::EndsWith("édité"))));
  sync();
  EXPECT_EQ(requests(), 0U);
}

TEST_F(Sending, NoticesAnEditThatKeepsTheTimeOrTurnsItBack) {
  disk.write(local("même date"), "avant", 1'500'000'000);
  disk.write(local("plus ancien"), "avant", 1'500'000'000);
  sync();
  // The first edit shows by its size, 5 bytes against 9, the second by a time that differs though
  // it is older. A test for "newer than" would miss both.
  disk.write(local("même date"), "plus long", 1'500'000'000);
  disk.write(local("plus ancien"), "autre", 1'400'000'000);

  sync();

  EXPECT_EQ(on_server(), on_disk());
}

// What is adopted is proved as an upload is, so that the first whole copy needs no check of its
// own until the next day.
TEST_F(Sending, FirstPassAdoptsWhatIsRightAndReplacesTheRest) {
  for (const char* rel :
       {"d/pareil", "autre", "sans empreinte", "fichier", "dossier/f", "abîmé sur place"}) {
    write(rel, "local");
  }
  // LOCAL has the size of the local content, so size cannot decide, and a copy without a checksum
  // gives nothing to compare. fichier and dossier have the other type on the server and are
  // replaced. One file of six is adopted.
  cloud.put(remote("d/pareil"), "local");
  cloud.put(remote("autre"), "LOCAL");
  cloud.put(remote("sans empreinte"), "local", {.with_checksum = false});
  cloud.put(remote("fichier/dedans"), "x");
  cloud.put(remote("dossier"), "x");
  cloud.put(remote("abîmé sur place"), "local");
  cloud.corrupt(remote("abîmé sur place"));

  const PassReport report = sync();

  EXPECT_EQ(report.adopted, 1U);
  EXPECT_EQ(report.uploaded, 5U);
  EXPECT_EQ(on_server(), on_disk());
  EXPECT_EQ(must(engine.index.entries(id)).at("d/pareil").verified_at, clock.now_unix_secs());
  EXPECT_EQ(folder().last_verify_at, clock.now_unix_secs());
}

TEST_F(Sending, AdoptsUnprovenWithoutSendingAgainACopyThatTheServerWillNotRehash) {
  write("lourd.pst", "local");
  cloud.put(remote("lourd.pst"), "local");
  // The copy already matches, so a rehash that fails leaves it unproven but is no reason to send
  // the file again.
  server.inject({"PATCH", "lourd.pst"}, Fault::status(504));

  const PassReport report = sync();

  EXPECT_EQ(report.adopted, 1U);
  EXPECT_EQ(requests("PUT"), 0U);
  EXPECT_THAT(report.unverified, ElementsAre(Key("lourd.pst")));
  EXPECT_EQ(report.state, FolderState::Partial);
}

TEST_F(Sending, ReadsAFileByItsNameOnDisk) {
  // The server gets the composed name, while the file has to be opened by the decomposed one it
  // has on disk.
  write("e\u0301te\u0301/cafe\u0301", "seul");
  write("ô", "composé");
  // Composed, this name is that of the file above. One server name cannot hold both, so this one
  // is reported, under its disk spelling.
  write("o\u0302", "décomposé");

  const PassReport report = sync();

  EXPECT_THAT(on_server(),
              ElementsAre(Key("été/"), Pair("été/café", "seul"), Pair("ô", "composé")));
  EXPECT_THAT(report.errors, ElementsAre(Pair("o\u0302", "nom de fichier non pris en charge")));
  EXPECT_THAT(file_errors(), ElementsAre(Field(&FileError::rel, "o\u0302")));

  remove("o\u0302");
  EXPECT_EQ(sync().state, FolderState::Ok);
  EXPECT_THAT(file_errors(), IsEmpty());
}

TEST_F(Sending, LeavesOutWhatTheServerRefusesByItsNameAndSendsTheRest) {
  const std::string long_name(251, 'n');
  for (const std::string& rel : std::vector<std::string>{
           ".htaccess", "site/.HTACCESS", "site/index.html", "a.txt", "Livraison.part/plan.pdf",
           "Livraison.part/lot/devis.pdf", "envoi.FilePart", long_name}) {
    write(rel, "x");
  }
  constexpr const char* kRefused = "nom de fichier non pris en charge";

  const PassReport report = sync();

  EXPECT_EQ(report.state, FolderState::Partial);
  EXPECT_THAT(on_server(), ElementsAre(Key("a.txt"), Key("site/"), Key("site/index.html")));
  // A refused directory is reported once; the two files below it are not listed.
  EXPECT_THAT(report.errors,
              ElementsAre(Pair(".htaccess", kRefused), Pair("Livraison.part", kRefused),
                          Pair("envoi.FilePart", kRefused), Pair(long_name, kRefused),
                          Pair("site/.HTACCESS", kRefused)));
  EXPECT_EQ(file_errors().size(), 5U);
  EXPECT_EQ(sync().state, FolderState::Partial);
  EXPECT_EQ(requests(), 0U);

  // As an earlier release could have left it, having taken the name for a folder on the server.
  must(engine.index.put_entry(id, "Livraison.part", Entry{.is_dir = true}));
  // No request goes out for the recorded name, neither when part of the directory is removed nor
  // when the rest is.
  remove("Livraison.part/plan.pdf");
  EXPECT_EQ(sync().state, FolderState::Partial);
  remove("Livraison.part");
  EXPECT_EQ(sync().state, FolderState::Partial);
  EXPECT_EQ(requests(), 0U);
}

TEST_F(Sending, RecordsEachFailedFileAndGoesOn) {
  for (const char* rel : {"abîmé", "bouge", "sain", "verrouillé"}) write(rel, "contenu");
  // Three failures at different moments: a copy damaged after it arrived, a file changed on disk
  // once its upload was handled, and an upload refused outright.
  during({"PUT", "abîmé"}, [&] { cloud.corrupt(remote("abîmé")); });
  during({"PUT", "bouge"}, [&] { disk.write(local("bouge"), "contenu plus long"); });
  server.inject({"PUT", "verrouillé"}, Fault::status(423).once());
  const LogCapture log;

  EXPECT_THAT(
      sync().errors,
      ElementsAre(
          Pair("abîmé", "copie sur Nimbrale différente du fichier du PC, nouvel envoi prévu"),
          Pair("bouge", "le fichier a changé pendant l'envoi"),
          Pair("verrouillé", "fichier verrouillé sur Nimbrale, nouvel essai plus tard")));

  EXPECT_EQ(folder().state, FolderState::Partial);
  EXPECT_EQ(folder().last_error, "3 fichier(s) non envoyé(s)");
  // A copy that went up stays known, in doubt, so that a deletion would reach it; the refused
  // one left nothing on the server.
  const auto entries = must(engine.index.entries(id));
  EXPECT_THAT(entries, ElementsAre(Key("abîmé"), Key("bouge"), Key("sain")));
  // This value stands in place of a time, so the next pass does not take the file for unchanged
  // and sends it again.
  EXPECT_EQ(entries.at("abîmé").mtime_ns, Entry::kInDoubt);
  EXPECT_EQ(entries.at("bouge").mtime_ns, Entry::kInDoubt);
  EXPECT_THAT(log.lines(),
              Contains("WARN nimbrale_sync::sync: bouge : le fichier a changé pendant l'envoi"));

  EXPECT_EQ(sync().state, FolderState::Ok);
  EXPECT_EQ(on_server(), on_disk());
  EXPECT_THAT(file_errors(), IsEmpty());
}

TEST_F(Sending, LeavesWhatWentAfterTheScanToTheNextPassWithoutAnError) {
  for (const char* rel : {"a", "dossier/f", "seul"}) write(rel, "avant");
  sync();
  for (const char* rel : {"a", "dossier/f", "seul"}) write(rel, "après");
  // Windows tells a file that is gone from one whose folder is gone.
  during({"PUT", "Docs/a"}, [&] {
    // The other two files still wait while a is sent, so they are gone when their turn comes. The
    // renamed directory is left for the next pass to find as new.
    remove("seul");
    disk.rename(local("dossier"), local("renommé"));
  });

  const PassReport report = sync();

  EXPECT_EQ(report.state, FolderState::Ok);
  EXPECT_THAT(report.errors, IsEmpty());
  EXPECT_EQ(report.vanished, 2U);
  EXPECT_THAT(file_errors(), IsEmpty());
  EXPECT_EQ(requests("PUT"), 1U);

  sync();
  EXPECT_EQ(requests("DELETE"), 2U);
  EXPECT_EQ(on_server(), on_disk());
}

TEST_F(Sending, SendsAgainAFileThatIsPutBackAfterAnUnconfirmedUpload) {
  disk.write(local("f"), "bon", 1'500'000'000);
  sync();
  write("f", "mauvais");
  const auto failing = server.inject({"PATCH"}, Fault::status(500));
  EXPECT_EQ(sync().state, FolderState::Partial);
  failing.clear();

  // Content and time are again those of the first upload. Were that entry still in the index, the
  // file would look unchanged while the server holds the other content.
  disk.write(local("f"), "bon", 1'500'000'000);
  sync();

  EXPECT_EQ(on_server(), on_disk());
}

TEST_F(Sending, SendsTheOthersPastAFileThatTheServerFailsAtEveryTry) {
  for (const char* rel : {"a.txt", "b.txt", "c.txt"}) write(rel, "avant");
  sync();
  write("b.txt", "après");
  write("c.txt", "après");
  server.inject({"PUT", "b.txt"}, Fault::status(500));

  const PassReport report = sync();

  EXPECT_THAT(report.errors,
              ElementsAre(Pair("b.txt",
                               "Nimbrale est momentanément indisponible (code 500), nouvel essai "
                               "plus tard")));
  EXPECT_EQ(report.uploaded, 1U);
  EXPECT_EQ(cloud.read(remote("c.txt")), "après");
  // Three tries for b.txt and one for c.txt.
  EXPECT_EQ(requests("PUT"), 4U);
  EXPECT_EQ(folder().state, FolderState::Partial);
}

TEST_F(Sending, SendsTheOthersPastAFolderThatTheServerFailsToMakeAtEveryTry) {
  write("c.txt", "avant");
  sync();
  write("dossier/f", "x");
  write("c.txt", "après");
  // The error is recorded for the directory; the file in it, which cannot go up without it, gets
  // none.
  server.inject({"MKCOL", "Docs/dossier"}, Fault::status(500));

  const PassReport report = sync();

  EXPECT_THAT(report.errors,
              ElementsAre(Pair("dossier",
                               "Nimbrale est momentanément indisponible (code 500), nouvel essai "
                               "plus tard")));
  EXPECT_EQ(cloud.read(remote("c.txt")), "après");
  EXPECT_EQ(folder().state, FolderState::Partial);
}

// The content is on the server: only its proof is missing, and that is all that is asked again,
// a few times, before the daily check.
TEST_F(Sending, RecordsAnUploadWhoseRehashFailsAsUnprovenWithoutSendingItAgain) {
  for (const int status : {504, 500}) {
    SCOPED_TRACE(status);
    const std::string rel = fmt::format("nouveau {}", status);
    write(rel, std::string(3 << 20, 'n'));
    const auto failing = server.inject({"PATCH", rel}, Fault::status(status));

    const PassReport report = sync();

    EXPECT_THAT(
        report.unverified,
        ElementsAre(
            Pair(rel, fmt::format("Nimbrale n'a pas pu revérifier ce fichier cette fois-ci ; sa "
                                  "copie est conservée et sera revérifiée au prochain contrôle — "
                                  "Nimbrale est "
                                  "momentanément indisponible (code {}), nouvel essai plus tard",
                                  status))));
    EXPECT_THAT(report.errors, IsEmpty());
    EXPECT_EQ(folder().state, FolderState::Partial);
    // Passes at 0, 1, 2 and 3 hours: the first comes too soon to ask, the next two make three
    // requests each, and the fourth leaves the matter to the daily check.
    for (const std::size_t asked : {0, 3, 3, 0}) {
      EXPECT_EQ(sync().state, FolderState::Partial);
      EXPECT_EQ(requests("PATCH"), asked);
      EXPECT_EQ(requests("PUT"), 0U);
      clock.advance(std::chrono::hours(1));
    }

    failing.clear();
    clock.advance(std::chrono::hours(24));
    must(try_verify());
    EXPECT_EQ(requests("PUT"), 0U);
    EXPECT_EQ(folder().state, FolderState::Ok);
    EXPECT_EQ(on_server(), on_disk());
  }
}

TEST_F(Sending, ProvesAnUnprovenUploadInALaterPass) {
  write("f", "contenu");
  server.inject({"PATCH"}, Fault::status(504));
  sync();
  server.clear_faults();
  // A pass straight after the upload does not ask for the proof again, so time has to go by.
  clock.advance(std::chrono::hours(1));

  EXPECT_EQ(sync().state, FolderState::Ok);

  EXPECT_EQ(requests("PATCH"), 1U);
  EXPECT_EQ(requests("PUT"), 0U);
  EXPECT_THAT(file_errors(), IsEmpty());
}

// The server holds another content than the one proved missing: a second upload that it refuses
// leaves that copy recorded, so that deleting the file later deletes it on the server too.
TEST_F(Sending, KeepsRecordedACopyWhoseSecondUploadIsRefused) {
  // Keeps the folder from being empty once f is removed; the deletion would be held otherwise.
  write("autre", "autre");
  write("f", "contenu");
  server.inject({"PATCH", "/f"}, Fault::status(504));
  sync();
  server.clear_faults();
  // The proof asked for in the next pass now finds a difference, which leads to the upload that
  // the 403 refuses.
  cloud.corrupt(remote("f"));
  clock.advance(std::chrono::hours(1));
  server.inject({"PUT", "/f"}, Fault::status(403));

  EXPECT_EQ(sync().state, FolderState::Partial);

  server.clear_faults();
  remove("f");
  sync();
  EXPECT_FALSE(cloud.exists(remote("f")));
  EXPECT_EQ(on_server(), on_disk());
}

// The server answers no request once the file is stored: the pass ends, and the content stays
// recorded as sent though unproven.
TEST_F(Sending, EndsWhenTheServerStopsAnsweringAfterAnUploadAndDoesNotSendItAgain) {
  write("déjà", "contenu");
  sync();
  write("f", "contenu");
  server.inject({"PATCH"}, Fault::status(504));
  server.inject({"PROPFIND"}, Fault::status(504));

  EXPECT_EQ(must_fail(try_sync()).kind(), FailureKind::Network);

  server.clear_faults();
  EXPECT_EQ(sync().state, FolderState::Partial);
  EXPECT_EQ(requests("PUT"), 0U);
}

TEST_F(Sending, SaysSoWhileADirectoryCannotBeReadAndDeletesNothingOfIt) {
  write("ancien/f", "gardé");
  sync();
  write("nouveau/g", "pas encore");
  {
    // Both directories can be read again at the end of the block. One that the index knows must
    // not pass for deleted while it is unreadable.
    const platform::test::Unreadable sent(disk.at(local("ancien")));
    const platform::test::Unreadable unsent(disk.at(local("nouveau")));
    EXPECT_EQ(sync().state, FolderState::Partial);
    EXPECT_THAT(file_errors(),
                ElementsAre(Field(&FileError::rel, "ancien"), Field(&FileError::rel, "nouveau")));
    EXPECT_EQ(requests("DELETE"), 0U);
  }
  EXPECT_EQ(sync().state, FolderState::Ok);
  EXPECT_THAT(file_errors(), IsEmpty());
  EXPECT_EQ(on_server(), on_disk());
}

TEST_F(Sending, FailsOnARefusedDirectoryOnlyAfterSendingTheRest) {
  write("refusé/f", "x");
  write("sain/f", "x");
  // A 403 here makes the pass fail, unlike a 500, which counts as the directory's own error. The
  // failure has to wait until the other files are sent.
  server.inject({"MKCOL", "refusé"}, Fault::status(403));

  must_fail(try_sync());

  EXPECT_EQ(folder().state, FolderState::Error);
  EXPECT_THAT(on_server(), ElementsAre(Key("sain/"), Key("sain/f")));
}

TEST_F(Sending, StopsAtTheFirstFileThatDoesNotFit) {
  cloud.set_quota(10);
  // 4 + 4 bytes fit into 10; the third file would make 12, and no PUT goes out for it.
  for (const char* rel : {"a", "b", "c"}) write(rel, "1234");

  EXPECT_TRUE(must_fail(try_sync()).is<EngineError::SpaceFull>());

  EXPECT_EQ(requests("PUT"), 2U);
  EXPECT_EQ(folder().state, FolderState::QuotaExceeded);
  EXPECT_EQ(folder().last_error, "espace Nimbrale plein");
}

TEST_F(Sending, ResumesAChunkedUploadAfterAStop) {
  use_chunks_of(4);
  write("entier", "1234");
  write("gros", "0123456789");
  // The stop comes once the first part of gros is stored. entier has gone up by then, so the two
  // PUT requests of the next pass are the parts still to send.
  during({"PUT", "/uploads/"}, [&] { stop.request_stop(); });

  EXPECT_TRUE(must_fail(try_sync()).is<EngineError::Cancelled>());
  EXPECT_EQ(folder().state, FolderState::New);
  EXPECT_THAT(cloud.uploads(), ElementsAre(Key(testing::SizeIs(37))));

  stop = std::stop_source();
  sync();

  EXPECT_EQ(requests("PUT"), 2U);
  EXPECT_EQ(on_server(), on_disk());
  EXPECT_THAT(must(engine.index.uploads(id)), IsEmpty());
  std::vector<std::uint64_t> progress;
  for (const Activity& activity : activities) {
    if (activity.action == Activity::Upload) progress.push_back(activity.done);
  }
  EXPECT_THAT(progress, ElementsAre(0, 4, 8, 10));
}

TEST_F(Sending, AStopCutsAWholeFileShortBetweenTwoBlocks) {
  // Makes the file go in one request, so that the stop has to act within the body and not between
  // two parts.
  engine.chunk_threshold = std::uint64_t{1} << 40U;
  // More than the connection can hold while the server has read none of it.
  write("gros", std::string(std::size_t{32} << 20U, 'g'));
  server.inject({"PUT"}, Fault::hook([&](const auto&) { stop.request_stop(); }).once());

  EXPECT_TRUE(must_fail(try_sync()).is<EngineError::Cancelled>());

  EXPECT_FALSE(cloud.read(remote("gros")));
  EXPECT_THAT(must(engine.index.entries(id)), IsEmpty());
}

TEST_F(Sending, DropsTheChunksOfAFileThatChangedOrWent) {
  use_chunks_of(4);
  write("change", "0123456789");
  write("part", "0123456789");
  // Both assemblies are refused while their parts lie on the server, which leaves two unfinished
  // uploads to drop.
  server.inject({"MOVE"}, Fault::status(423).times(2));
  sync();
  ASSERT_EQ(cloud.uploads().size(), 2U);

  // The new content is as long as the old, so size alone would not show that the stored parts are
  // outdated.
  write("change", "abcdefghij");
  remove("part");
  sync();

  EXPECT_EQ(on_server(), on_disk());
  EXPECT_THAT(cloud.uploads(), IsEmpty());
  EXPECT_THAT(must(engine.index.uploads(id)), IsEmpty());
}

// Behind a proxy whose read timeout is shorter than the assembly of a big file.
TEST_F(Sending, TakesAnAssemblyThatTheServerFinishedForDoneWhateverTheAnswer) {
  use_chunks_of(10 << 20);
  write("boîte.pst", std::string((25 << 20) + 3, 'm'));
  // The file is assembled before the 504 is sent, so the pass has to find it on the server instead
  // of moving or sending it again.
  server.inject({"MOVE"}, Fault::status(504).after_handling().once());

  EXPECT_EQ(sync().uploaded, 1U);

  EXPECT_EQ(requests("PUT"), 3U);
  EXPECT_EQ(requests("MOVE"), 1U);
  EXPECT_EQ(folder().state, FolderState::Ok);
  EXPECT_EQ(on_server(), on_disk());
  EXPECT_THAT(must(engine.index.uploads(id)), IsEmpty());
  EXPECT_EQ(sync().uploaded, 0U);
}

TEST_F(Sending, MakesAgainAFolderThatWasDeletedOnTheServer) {
  // The first size sends the files whole, the second in parts; the missing directory has to be
  // noticed both ways.
  for (const std::uint64_t chunks : {std::uint64_t{1} << 30, std::uint64_t{4}}) {
    use_chunks_of(chunks);
    write("lot/sous/a", "premier");
    write("lot/sous/b", "second");
    sync();
    cloud.remove(remote("lot/sous"));
    write("lot/sous/a", "premier modifié");
    write("lot/sous/b", "second modifié");

    EXPECT_EQ(sync().uploaded, 2U);

    EXPECT_EQ(folder().state, FolderState::Ok);
    EXPECT_EQ(on_server(), on_disk());
  }
}

TEST_F(Sending, SendsAgainAllThatAFolderDeletedOnTheServerHeld) {
  int made = 0;
  const std::function<void()> changes[] = {
      [&] { write("Projets/plan.txt", "plan modifié"); },
      [&] { disk.mkdir(local(fmt::format("Projets/neuf {}", ++made))); },
  };
  for (const std::uint64_t chunks : {std::uint64_t{1} << 30, std::uint64_t{4}}) {
    use_chunks_of(chunks);
    for (const auto& change : changes) {
      write("Projets/plan.txt", "plan");
      write("Projets/budget.xlsx", "budget");
      write("Projets/sous/devis.pdf", "devis");
      disk.mkdir(local("Projets/sous/vide"));
      sync();
      // Nothing tells the pass of this. The change made next leads it to the missing folder, and
      // it then has to send budget.xlsx, devis.pdf and the empty directory too, though they are
      // unchanged on disk.
      cloud.remove(remote("Projets"));
      change();

      EXPECT_EQ(sync().state, FolderState::Ok);

      EXPECT_EQ(on_server(), on_disk());
    }
  }
}

// Someone on the web page deletes the folder between two uploads of the same pass: what the pass
// had already sent went with it.
TEST_F(Sending, SendsAgainWhatThePassHadSentBeforeItsFolderWasDeletedOnTheServer) {
  for (const std::string lost : {"sub", ""}) {
    SCOPED_TRACE(lost);
    write("ancien.txt", "ancien");
    write("sub/ancien.txt", "ancien");
    sync();
    // The names differ between the rounds, so four files are new in both.
    for (int n = 0; n < 4; ++n) write(fmt::format("sub/new{:02} {}.txt", n, lost), "nouveau");
    during({"PATCH", "new01"}, [&] { cloud.remove(remote(lost)); });

    EXPECT_EQ(sync().state, FolderState::Ok);

    EXPECT_EQ(on_server(), on_disk());
    // One PUT is refused for the missing folder; none goes twice once the folder is back.
    EXPECT_EQ(requests("PUT"), lost.empty() ? 13U : 8U);
  }
}

TEST_F(Sending, StopsAndWritesNothingOnceItsFolderIsRemoved) {
  write_many("f", 3);
  disk.mkdir("Photos");
  // Works on the same index as the running pass, which has to notice from there that its folder is
  // gone.
  Engine dispatcher = open_engine();
  FolderId next = 0;
  during({"PUT"}, [&] {
    must(dispatcher.remove_folder(id));
    next = must(dispatcher.add_folder(disk.at("Photos"))).id;
  });

  EXPECT_TRUE(must_fail(try_sync()).is<EngineError::Cancelled>());

  EXPECT_EQ(requests("PUT"), 1U);
  // The id is not given out again: if it were, the running pass could write its entries into the
  // new folder.
  EXPECT_NE(next, id);
  EXPECT_THAT(must(engine.index.entries(id)), IsEmpty());
  EXPECT_THAT(must(engine.index.entries(next)), IsEmpty());
  EXPECT_EQ(must(engine.index.folder(next)).value().state, FolderState::New);
}

}  // namespace
}  // namespace nimbrale

/*
 * Runs restores against a real index and a test server, and checks what lands on the disk, what
 * the index keeps and what the next pass does with it. `dispatcher` restores while `engine` runs
 * the passes; they meet only in the index, the disk and the server, so a pass knows of a restore
 * by what was recorded. Faults injected into the server, and links swapped in between directory
 * calls, break a restore at a chosen point. Most tests then run `sync()` to show that nothing is
 * deleted or sent by mistake.
 */
#include <fmt/core.h>

#include "engine/src/scan/local_file.h"
#include "engine/tests/link_swap.h"
#include "engine/tests/protected_folder.h"
#include "platform/src/system/file.h"
#include "platform/testing/disk.h"

namespace nimbrale {
namespace {

using devserver::Fault;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Key;
using testing::Pair;

constexpr const char* kFalseCopyOfA =
    "la copie de « a » sur Nimbrale est endommagée : reçue deux fois, elle ne correspond pas à son "
    "empreinte. Relancer la restauration n'y changera rien : restaurez-en une version précédente";

// Restores go through a second engine, so a test also shows that the index alone carries what the
// passes of `engine` must know.
class Restoring : public ProtectedFolder {
 protected:
  EngineResult<RestoreReport> restore(std::string_view rel, const Destination& dest = {}) {
    return dispatcher.restore(folder(), rel, dest);
  }

  // Takes the first item of the bin, which is listed newest first; `at` throws when the bin is
  // empty.
  EngineResult<RestoreReport> undelete_latest() {
    return dispatcher.undelete(folder(), must(dispatcher.trash(folder())).at(0).id, {});
  }

  Engine dispatcher = open_engine();
};

TEST_F(Restoring, BringsATreeBackWithItsTimesAndSendsNothingAfterwards) {
  // The path goes past 300 characters and holds a space, "#" and "%", which have to be escaped in
  // a URL.
  const std::string deep = std::string(150, 'd') + "/" + std::string(150, 'e') + "/été #1 %.txt";
  // The length is given because the content has a zero byte in it, at which a plain literal would
  // end.
  disk.write(local(deep), std::string("a\0b", 3), 1'234'567'890);
  write("vide", "");
  // With a dot, sixteen digits and a suffix around it, as in ".plan.pdf.0123456789abcdef.nbrltmp",
  // this name would reach 276 bytes, more than the 255 that common file systems take.
  write(std::string(250, 'n'), "nom très long");
  disk.mkdir(local("dossier vide"));
  sync();
  const auto original = on_disk();
  disk.remove("Docs");

  const RestoreReport report = must(restore(""));

  EXPECT_EQ(on_disk(), original);
  EXPECT_EQ(report.files, 3U);
  // 3 bytes for "a\0b", none for "vide" and 14 for "nom très long", whose "è" takes two.
  EXPECT_EQ(report.bytes, 17U);
  EXPECT_EQ(must(platform::file_info(disk.at(local(deep)))).mtime_ns, 1'234'567'890'000'000'000);
  EXPECT_EQ(sync().state, FolderState::Ok);
  // Counts the requests of the pass just above: the restore has recorded the files as in step, so
  // there is nothing to ask or send.
  EXPECT_EQ(requests(), 0U);
  EXPECT_EQ(must(restore("")).identical, 3U);
}

TEST_F(Restoring, IntoAMissingRootLetsNoPassDeleteWhatIsNotBackYet) {
  write_many("f", 3);
  sync();
  const auto original = on_disk();
  // The whole root goes, not only its files; the pass that follows must leave the server's copies
  // alone for the restores below to find them.
  disk.remove("Docs");
  sync();

  must(restore("f0"));

  // The root is back with "f0" alone. "f1" and "f2" now look deleted by the user, and the pass
  // asks about them instead of removing them.
  EXPECT_EQ(sync().pending_deletions, 2U);
  must(restore(""));
  EXPECT_EQ(on_disk(), original);
  EXPECT_EQ(sync().state, FolderState::Ok);
}

class FailedRestore : public Restoring {
 protected:
  // Forty files beside "Clients", which loses its folder and then only three of its ten files come
  // back.
  void restore_clients_until_c3_fails() {
    write_many("f", 40);
    for (int n = 0; n < 10; ++n) write(fmt::format("Clients/c{}.txt", n), "client");
    sync();
    original = on_disk();
    remove("Clients");
    // The fault stays until it is cleared, so trying again within the restore does not help. c0,
    // c1 and c2 are back by then, which leaves seven of the ten.
    server.inject({"GET", "Clients/c3.txt"}, Fault::status(500));
    EXPECT_TRUE(must_fail(restore("Clients")).is<EngineError::Http>());
    server.clear_faults();
  }

  // Counts files, even where the index holds a single folder for all of them.
  std::int64_t unrestored() { return must(engine.index.unrestored_count(id)); }

  TempDir::Snapshot original;
};

TEST_F(FailedRestore, KeepsOnTheServerWhatDidNotComeBackUntilARestoreDoes) {
  restore_clients_until_c3_fails();

  const PassReport pass = sync();

  // Must be read before the next pass, which starts the count afresh.
  EXPECT_EQ(requests("DELETE"), 0U);
  EXPECT_EQ(pass.state, FolderState::Partial);
  EXPECT_EQ(folder().last_error, "7 fichier(s) à restaurer : leur copie reste sur Nimbrale");
  EXPECT_EQ(folder().pending_deletions, 0);
  EXPECT_EQ(unrestored(), 7);
  const RestoreReport again = must(restore("Clients"));
  // The seven that were missing are fetched; the three already back are recognised and not written
  // again.
  EXPECT_EQ(again.files, 7U);
  EXPECT_EQ(again.identical, 3U);
  EXPECT_EQ(unrestored(), 0);
  EXPECT_EQ(sync().state, FolderState::Ok);
  EXPECT_EQ(on_disk(), original);
  EXPECT_EQ(on_server(), original);
}

// What the user deletes again goes as usual; a file put back by hand is the pass's again.
TEST_F(FailedRestore, DeletesOnlyAroundWhatHasYetToComeBack) {
  restore_clients_until_c3_fails();
  // c0 had come back, so its absence is a new deletion by the user. c5 had not, and the file
  // written by hand takes it off the list: 7 - 1 = 6.
  remove("Clients/c0.txt");
  write("Clients/c5.txt", "refait");

  const PassReport pass = sync();

  EXPECT_EQ(pass.deleted, 1U);
  EXPECT_EQ(pass.uploaded, 1U);
  EXPECT_EQ(unrestored(), 6);
  remove("Clients");
  // c1, c2 and c5 were the files present, so they are the three deleted. The six that never came
  // back stay on the server, though their folder is gone from the disk.
  EXPECT_EQ(sync().deleted, 3U);
  EXPECT_EQ(unrestored(), 6);
  EXPECT_EQ(cloud.read(remote("Clients/c3.txt")), "client");
  EXPECT_FALSE(cloud.exists(remote("Clients/c5.txt")));
}

// As after a restart half way: the files still to come back are no mass deletion to confirm.
TEST_F(FailedRestore, AsksNothingAboutWhatARestoreIntoTheLostRootLeft) {
  write_many("f", 30);
  sync();
  disk.remove("Docs");
  // Files come in the order of their names: f0, f1, f10 and f11 are back before f12 fails, so 30 -
  // 4 = 26 remain.
  server.inject({"GET", "f12"}, Fault::status(500));

  EXPECT_FALSE(restore(""));
  server.clear_faults();

  EXPECT_EQ(sync().state, FolderState::Partial);
  // Twenty-six absent files out of thirty would otherwise raise the question about deletions.
  EXPECT_EQ(folder().pending_deletions, 0);
  EXPECT_EQ(unrestored(), 26);
  EXPECT_EQ(requests("DELETE"), 0U);
  EXPECT_EQ(must(restore("")).files, 26U);
  EXPECT_EQ(sync().state, FolderState::Ok);
}

// Cut before the server has told which files there are: at the lookup of the item, or its walk.
TEST_F(FailedRestore, KeepsAWholeFolderThatTheServerDidNotList) {
  write_many("f", 40);
  for (int n = 0; n < 10; ++n) write(fmt::format("Clients/sous/c{}.txt", n), "client");
  // A neighbour whose name starts like the folder's: were it matched by prefix without the "/",
  // the count below would be 11 and not 10.
  write("Clients.txt", "à côté");
  sync();
  remove("Clients");
  for (const char* listing : {"Clients", "Clients/sous"}) {
    SCOPED_TRACE(listing);
    server.inject({"PROPFIND", listing}, Fault::status(503));

    EXPECT_FALSE(restore("Clients"));
    server.clear_faults();

    EXPECT_EQ(sync().deleted, 0U);
    // The files were not listed, so the folder itself is recorded. The second failure adds no
    // second item.
    EXPECT_EQ(must(engine.index.unrestored_items(id)), RelSet{"Clients"});
    // Counted as the files that the user lost there, not as one.
    EXPECT_EQ(unrestored(), 10);
  }
  EXPECT_EQ(requests("DELETE"), 0U);
  EXPECT_EQ(must(restore("Clients")).files, 10U);
  EXPECT_EQ(sync().state, FolderState::Ok);
  // A name that the server does not have fails too, but must leave nothing recorded as still to
  // restore, as the count after it shows.
  EXPECT_EQ(must_fail(restore("absent")).text(), "« absent » n'existe pas sur Nimbrale");
  EXPECT_EQ(unrestored(), 0);
}

TEST_F(Restoring, LetsNoPassDuringTheDownloadDeleteTheFile) {
  write_many("f", 2);
  sync();
  remove("f0");
  // The pass runs inside the answer to the GET, when "f0" is known to the index and still absent
  // from the disk, which is just how a deletion looks. `once` keeps the hook from running again.
  server.inject(
      {"GET", "f0"},
      Fault::hook([&](const auto&) { EXPECT_EQ(sync().deleted, 0U); }).after_handling().once());

  must(restore("f0"));

  // The restored file is recorded as the server's own copy, so the pass does not take it for a new
  // one.
  EXPECT_EQ(sync().uploaded, 0U);
  EXPECT_EQ(on_server(), on_disk());
}

TEST_F(Restoring, ElsewhereKeepsTheItemsNameAndRecordsNothing) {
  cloud.put(remote("a/b/c/f"), "x");

  must(restore("a/b", disk.at("Bureau")));

  // The last part of "a/b" is kept and the folders above it are dropped.
  EXPECT_THAT(disk.snapshot("Bureau"), ElementsAre(Key("b/"), Key("b/c/"), Pair("b/c/f", "x")));
  // Files outside the protected folder must not enter its index, or a pass would look for them in
  // "Docs" and find them deleted.
  EXPECT_THAT(must(engine.index.entries(id)), IsEmpty());
  EXPECT_EQ(must_fail(restore("absent")).text(), "« absent » n'existe pas sur Nimbrale");
}

TEST_F(Restoring, WritesBesideWhatDiffers) {
  // The parenthesis is left open so that a number can come before it. The clock stands still, so a
  // second copy has the same minute and needs that number.
  const std::string tag = " (restauré 14-11-2023 22h13";
  const std::pair<std::string, std::string> cases[] = {
      {"archive.tar.gz", "archive.tar" + tag + ").gz"},
      {"archive.tar.gz", "archive.tar" + tag + " 2).gz"},
      {".profile", ".profile" + tag + ")"},
      {std::string(221, 'n') + "ééé.odt", std::string(221, 'n') + tag + ").odt"},
  };
  for (const auto& [name, copy] : cases) {
    cloud.put(remote(name), "serveur");
    write(name, "local");

    EXPECT_THAT(must(restore(name)).renamed,
                ElementsAre(Pair(disk.at(local(name)), disk.at(local(copy)))));

    EXPECT_EQ(disk.read(local(name)), "local");
    EXPECT_EQ(disk.read(local(copy)), "serveur");
  }
  // Neither the local file nor the copy beside it is recorded: both remain for the next pass to
  // discover.
  EXPECT_THAT(must(engine.index.entries(id)), IsEmpty());

  // Without a checksum from the server, the file already there is still kept and the copy goes
  // beside it.
  cloud.put(remote("sans empreinte"), "serveur", {.with_checksum = false});
  write("sans empreinte", "local");
  EXPECT_EQ(must(restore("sans empreinte")).renamed.size(), 1U);
}

TEST_F(Restoring, WritesBesideAnOnlineOnlyFileWithoutReadingIt) {
  cloud.put(remote("nuage.txt"), "pareil");
  write("nuage.txt", "pareil");
  // Passes on the real information with `cloud_only` alone changed. The content stays readable, so
  // reading it by mistake would show as an identical file.
  dispatcher.describe_item = [&](const platform::Directory& folder, std::string_view name) {
    auto info = folder.child_info(name);
    if (info && folder.path() / name == disk.at(local("nuage.txt"))) info->cloud_only = true;
    return info;
  };

  // Had it been read, the file would have passed for the very copy on the server.
  EXPECT_THAT(must(restore("nuage.txt")).renamed,
              ElementsAre(Pair(disk.at(local("nuage.txt")),
                               disk.at(local("nuage (restauré 14-11-2023 22h13).txt")))));
  EXPECT_EQ(disk.read(local("nuage.txt")), "pareil");
}

TEST_F(Restoring, DoesNotReplaceWhatAppearsDuringTheDownload) {
  cloud.put(remote("f"), "serveur");
  // The name was free when the restore began and is taken when the copy is ready, so the last step
  // has to refuse to replace.
  server.inject({"GET"}, Fault::hook([&](const auto&) { write("f", "juste écrit"); }));

  EXPECT_EQ(must(restore("f")).renamed.size(), 1U);

  EXPECT_THAT(on_disk(), ElementsAre(Pair("f", "juste écrit"),
                                     Pair("f (restauré 14-11-2023 22h13)", "serveur")));
  EXPECT_THAT(must(engine.index.entries(id)), IsEmpty());
}

// A crash in mid-download leaves a temporary file, which only the next restore knows to be its own.
TEST_F(Restoring, TakesAwayWhatACutDownloadLeftAndNoFileOfTheUsers) {
  cloud.put(remote("plan.pdf"), "serveur");
  // Puts in the index what a crash would have left there: the target of a download that never
  // ended.
  must(dispatcher.index.remember_download(disk.at(local("plan.pdf"))));
  const std::string cut = ".plan.pdf.0123456789abcdef.nbrltmp";
  // The first lacks the sixteen digits and the second belongs to another target, so neither may be
  // removed.
  const std::string others[] = {".plan.pdf.nbrltmp", ".autre.pdf.0123456789abcdef.nbrltmp"};
  for (const std::string& name : {cut, others[0], others[1]}) write(name, "reste");
  std::size_t remembered = 0;
  server.inject({"GET"}, Fault::hook([&](const auto&) {
                  remembered = must(engine.index.unfinished_downloads()).size();
                }));

  must(restore("plan.pdf"));

  EXPECT_THAT(on_disk(), ElementsAre(Pair(others[1], "reste"), Pair(others[0], "reste"),
                                     Pair("plan.pdf", "serveur")));
  // Read during the GET: the download then under way is recorded before its content arrives, and
  // forgotten once the file is placed.
  EXPECT_EQ(remembered, 1U);
  EXPECT_THAT(must(engine.index.unfinished_downloads()), IsEmpty());
}

// A user may then put a link in the place of the folder of a cut download, before the sweep or in
// the midst of it: nothing is removed in the folder that the link leads to.
TEST_F(Restoring, TakesAwayNothingThroughAFolderThatALinkHasReplaced) {
  if (!LinkSwap::possible(disk)) GTEST_SKIP() << "no links on this system";
  cloud.put(remote("autre"), "x");
  const std::string cut = ".plan.pdf.0123456789abcdef.nbrltmp";
  // The same name as the leftover, so a removal that followed the link would hit this file.
  disk.write("victime/" + cut, "du système");
  const struct {
    const char* swap_before;  ///< None: before the restore starts.
    // A link found in place of the folder stops the sweep, and the leftover stays. Once the folder
    // is open, the sweep goes on in it wherever it has been moved.
    bool taken_away;          ///< From the folder that was opened, under its new name.
  } cases[] = {{nullptr, false}, {"list", true}, {"remove_file", true}};
  for (const auto& [swap_before, taken_away] : cases) {
    SCOPED_TRACE(swap_before == nullptr ? "before" : swap_before);
    write("sous/" + cut, "reste");
    must(dispatcher.index.remember_download(disk.at(local("sous/plan.pdf"))));
    LinkSwap swap(disk.at(local("sous")), disk.at(local("sous déplacé")), disk.at("victime"));
    if (swap_before == nullptr) {
      swap.now();
    } else {
      swap.before(swap_before);
    }

    // Restores another file altogether: the sweep belongs to each restore and not only to that of
    // "plan.pdf".
    must(restore("autre"));

    ASSERT_TRUE(swap.done());
    EXPECT_EQ(disk.read("victime/" + cut), "du système");
    EXPECT_EQ(disk.exists(local("sous déplacé/" + cut)), !taken_away);
    // The download is forgotten even when its folder could not be entered, so later restores do
    // not come back to it.
    EXPECT_THAT(must(engine.index.unfinished_downloads()), IsEmpty());
    remove("sous");
    remove("sous déplacé");
  }
}

// Each cut is taken up where it stopped; a server that gives nothing new at each try is given up.
TEST_F(Restoring, LeavesNothingWhenTheTransferKeepsBeingCut) {
  cloud.put(remote("f"), std::string(300'000, 'x'));
  // Without its Range header each new request starts from byte 0, and the cut gives the same first
  // 10'000 bytes of 300'000 again.
  server.inject({"GET"}, Fault::drop_headers({"Range"}));
  server.inject({"GET"}, Fault::cut().after_body_bytes(10'000));

  EXPECT_EQ(must_fail(restore("")).user_message(),
            "le téléchargement de « f » a été coupé à chaque reprise, sans jamais aller jusqu'au "
            "bout : rien n'a été écrit");
  // Empty means that the temporary file is gone as well.
  EXPECT_THAT(disk.snapshot("Docs"), IsEmpty());

  server.clear_faults();
  must(restore("f"));
  EXPECT_EQ(on_disk(), on_server());
}

// A copy is proven before it takes any name; one that proves false twice never takes one.
TEST_F(Restoring, NeverPlacesACopyThatProvesFalse) {
  for (const char* rel : {"a", "b", "c"}) cloud.put(remote(rel), "contenu");
  cloud.corrupt(remote("a"));
  cloud.corrupt(remote("b"));
  disk.mkdir("Bureau");

  EXPECT_EQ(must_fail(restore("")).text(), kFalseCopyOfA);
  EXPECT_EQ(must_fail(restore("a", disk.at("Bureau"))).text(), kFalseCopyOfA);

  // A false copy does not stop the others: "c" comes after "a" and "b" and is still placed, while
  // the error names "a", the first to fail.
  EXPECT_THAT(disk.snapshot("Docs"), ElementsAre(Pair("c", "contenu")));
  EXPECT_THAT(disk.snapshot("Bureau"), IsEmpty());
  // "a" twice, "b" twice and "c" once for the whole folder, then "a" twice more for the other
  // destination.
  EXPECT_EQ(requests("GET"), 7U);
  EXPECT_THAT(must(engine.index.entries(id)), ElementsAre(Key("c")));
}

// A proxy's page of the very length of the file, in its place once or every time.
TEST_F(Restoring, FetchesAFalseCopyOnceMoreAndNeverLetsItStandForTheFile) {
  write("f0", "le vrai contenu");
  write("f1", "autre");
  sync();
  const std::string page = "<html>pause</h>";
  // Both have 15 bytes, so the length cannot tell them apart and only the checksum can.
  ASSERT_EQ(page.size(), std::string("le vrai contenu").size());
  for (const int pages : {1, 2}) {
    remove("f0");
    server.clear_requests();
    // With one page the second request gets the true file; with two, both answers are false and
    // the restore gives up.
    server.inject({"GET", "f0"}, Fault::answer(200, page).times(pages));

    const auto restored = restore("f0");

    EXPECT_EQ(requests("GET"), 2U);
    if (pages == 1) {
      must(restored);
      EXPECT_EQ(disk.read(local("f0")), "le vrai contenu");
      EXPECT_EQ(sync().state, FolderState::Ok);
      // Had the page been kept as the file, this pass would have sent it over the good copy.
      EXPECT_EQ(requests("PUT"), 0U);
    } else {
      EXPECT_EQ(must_fail(restored).text(),
                "la copie de « f0 » sur Nimbrale est endommagée : reçue deux fois, elle ne "
                "correspond pas à son empreinte. Relancer la restauration n'y changera rien : "
                "restaurez-en une version précédente");
      EXPECT_FALSE(disk.exists(local("f0")));
    }
  }
  EXPECT_THAT(disk.snapshot("Docs"), ElementsAre(Pair("f1", "autre")));
}

// A proxy's or a portal's page, answered 200 in place of the file.
TEST_F(Restoring, NeverTakesAPageForTheFileOrTheVersion) {
  cloud.put(remote("rapport.docx"), "ancien", {.mtime = 1'700'000'000});
  // The second content makes a previous version of the first, known by its time, "1700000000".
  cloud.put(remote("rapport.docx"), "le rapport", {.mtime = 1'700'000'500});
  const TempDir::Snapshot before = on_server();
  server.inject({"GET"}, Fault::answer(200, "<html>Maintenance</html>"));

  // The page has 24 bytes where 10 are expected for the file and 6 for the version, so the length
  // is enough to refuse it.
  EXPECT_THAT(must_fail(restore("")).text(), testing::StartsWith("Nimbrale a envoyé 24 octets"));
  EXPECT_THAT(
      must_fail(dispatcher.restore_version(folder(), "rapport.docx", "1700000000", {})).text(),
      testing::StartsWith("Nimbrale a envoyé 24 octets"));

  EXPECT_THAT(disk.snapshot("Docs"), IsEmpty());
  server.clear_faults();
  // A pass after the failures must neither send the page nor delete the file that did not come
  // back.
  sync();
  EXPECT_EQ(on_server(), before);
}

TEST_F(Restoring, CallsAFolderThatVanishesDuringTheWalkAFailure) {
  for (const char* rel : {"lot/a/f", "lot/b/f", "lot/c/f"}) cloud.put(remote(rel), "contenu");
  // The listing of "lot" still names "b", and only the request for its own content finds it gone.
  server.inject({"PROPFIND", "lot/b"}, Fault::status(404));

  EXPECT_EQ(must_fail(restore("lot", disk.at("Bureau"))).text(),
            "« lot/b » a disparu de Nimbrale pendant la restauration");

  EXPECT_EQ(disk.read("Bureau/lot/a/f"), "contenu");
  EXPECT_EQ(disk.read("Bureau/lot/c/f"), "contenu");
  EXPECT_FALSE(disk.exists("Bureau/lot/b"));
}

TEST_F(Restoring, MakesNoTwinOfANameInAnotherNormalForm) {
  // Decomposed names, an "e" followed by its accent, as some systems write them; the restore below
  // asks for the composed form.
  write("e\u0301te\u0301/cafe\u0301", "là");
  write("e\u0301te\u0301/perdu", "revenu");
  sync();
  const auto original = disk.snapshot("Docs");
  remove("e\u0301te\u0301/perdu");

  EXPECT_EQ(must(restore("été")).identical, 1U);

  // Compares the raw names of the disk, since `on_disk` would turn both forms into one and hide a
  // second folder.
  EXPECT_EQ(disk.snapshot("Docs"), original);
}

TEST_F(Restoring, RefusesARequestThatClimbsBeforeAskingTheServer) {
  // "./a" does not climb but is refused too, as its "." is no plain name.
  for (const char* rel : {"..", "a/../../b", "./a"}) {
    const std::string sentence = fmt::format("« {} » : nom non pris en charge", rel);
    EXPECT_EQ(must_fail(restore(rel, disk.at("Bureau"))).text(), sentence);
    EXPECT_EQ(must_fail(dispatcher.restore_version(folder(), rel, "1", {})).text(), sentence);
    EXPECT_EQ(must_fail(dispatcher.list_remote(folder(), rel)).text(), sentence);
    EXPECT_EQ(must_fail(dispatcher.versions(folder(), rel)).text(), sentence);
  }
  // No pass has cleared the count, so it covers all the calls above.
  EXPECT_EQ(requests(), 0U);
}

TEST_F(Restoring, LetsNoNameOfAHostileServerLeaveTheTarget) {
  // On Windows a backslash separates folders, and a zero byte ends a name in system calls. "sain"
  // shows that acceptable names beside the refused ones are still restored.
  for (const std::string& name : {std::string("..\\évadé"), std::string("a\0b", 3),
                                  std::string("d\\../f"), std::string("sain")}) {
    cloud.put(remote(name), "x");
  }
  cloud.put(remote("C:flux"), "x");

  EXPECT_EQ(must_fail(restore("", disk.at("Bureau/cible"))).text(),
            "« ..\\évadé » : nom non pris en charge");

  TempDir::Snapshot expected{{"cible/", ""}, {"cible/sain", "x"}};
  // On Windows a colon in a name denotes a drive or a stream and not a plain file.
  if (platform::test::kCaseSensitiveNames) expected["cible/C:flux"] = "x";
  EXPECT_EQ(disk.snapshot("Bureau"), expected);
}

TEST_F(Restoring, DoesNotWriteThroughALink) {
  cloud.put(remote("lien/f"), "x");
  disk.mkdir("Système");
  // The link stands where the restore needs a folder, inside the protected folder itself, so
  // following it would write "f" into "Système".
  if (!platform::test::make_link(disk.at(local("lien")), disk.at("Système"))) GTEST_SKIP();

  EXPECT_EQ(must_fail(restore("")).text(), "« lien » : nom non pris en charge");

  EXPECT_THAT(disk.snapshot("Système"), IsEmpty());
}

TEST_F(Restoring, NamesTheFileThatStandsWhereAFolderGoes) {
  cloud.put(remote("dossier/f"), "x");
  write("dossier", "un fichier");

  const EngineError error = must_fail(restore("dossier/f"));

  ASSERT_TRUE(error.is<EngineError::Io>());
  // The error bears the path of the file in the way and not that of the item asked for.
  EXPECT_EQ(error.as<EngineError::Io>()->path, disk.at(local("dossier")));
  EXPECT_EQ(error.user_message(), "un fichier se trouve à la place d'un dossier");
}

// Whoever can write where a restore goes may rename a folder that it has made and put a link to a
// folder of the system in its place, at any moment: what the restore writes stays in the folders
// that it made, whatever their names have become. A link that is there before its folder is made
// stops the items below it.
TEST_F(Restoring, KeepsToTheFoldersItMadeWhateverTakesTheirPlace) {
  if (!LinkSwap::possible(disk)) GTEST_SKIP() << "no links on this system";
  disk.mkdir("victime");
  cloud.put(remote("lot/sous/f"), "contenu f");
  cloud.put(remote("lot/sous/g"), "contenu g");
  const struct {
    const char* swap_before;
    Destination dest;
  } cases[] = {
      {"child_info", {}},
      {"create_new_file", {}},
      {"open_file", {}},
      {"set_mtime", {}},
      {"move_without_replacing", {}},
      {"create_new_file", disk.at("Bureau")},
      {"create_directory", {}},
  };
  for (const auto& [swap_before, dest] : cases) {
    SCOPED_TRACE(swap_before);
    const std::string lot = dest ? "Bureau/lot" : local("lot");
    // Clears the result of the case before, so that each one makes the folder anew.
    if (disk.exists(lot)) disk.remove(lot);
    LinkSwap swap(disk.at(lot + "/sous"), disk.at(lot + "/sous déplacé"), disk.at("victime"));
    swap.before(swap_before);

    const auto restored = restore("lot", dest);

    // Without this a case whose call never came would pass and prove nothing.
    ASSERT_TRUE(swap.done());
    EXPECT_THAT(disk.snapshot("victime"), IsEmpty());
    // The folder does not exist yet, so the swap has nothing to move and only puts the link. That
    // is why no moved folder is expected.
    if (std::string_view(swap_before) == "create_directory") {
      EXPECT_EQ(must_fail(restored).text(), "« lot/sous » : nom non pris en charge");
      EXPECT_FALSE(disk.exists(lot + "/sous déplacé"));
      continue;
    }
    EXPECT_EQ(must(restored).files, 2U);
    // Both files follow the folder to its new name, the second as well, though the link already
    // stands at the old one.
    EXPECT_EQ(disk.read(lot + "/sous déplacé/f"), "contenu f");
    EXPECT_EQ(disk.read(lot + "/sous déplacé/g"), "contenu g");
  }
}

// The folder restored into is opened once and refused when a link stands in its place: the
// protected folder replaced by one, or the chosen destination once it has been chosen.
TEST_F(Restoring, RefusesAFolderToRestoreIntoThatALinkHasReplaced) {
  if (!LinkSwap::possible(disk)) GTEST_SKIP() << "no links on this system";
  disk.mkdir("victime");
  write("f", "à moi");
  sync();
  disk.mkdir("Bureau");
  const struct {
    const char* root;
    Destination dest;
    const char* swap_before;  ///< None: before the restore starts.
    // What the real folder held before the restore, and must hold unchanged after it.
    TempDir::Snapshot moved_holds;
  } cases[] = {
      {"Docs", {}, nullptr, {{"f", "à moi"}}},
      {"Docs", {}, "open_directory", {{"f", "à moi"}}},
      {"Bureau", disk.at("Bureau"), "open_directory", {}},
  };
  for (const auto& [root, dest, swap_before, moved_holds] : cases) {
    SCOPED_TRACE(root);
    const std::string moved = std::string(root) + " déplacé";
    LinkSwap swap(disk.at(root), disk.at(moved), disk.at("victime"));
    if (swap_before == nullptr) {
      swap.now();
    } else {
      swap.before(swap_before);
    }

    const EngineError error = must_fail(restore("", dest));

    EXPECT_TRUE(swap.done());
    EXPECT_EQ(error.user_message(),
              "un lien (raccourci système) se trouve à cette place : Nimbrale ne le suit pas");
    EXPECT_THAT(disk.snapshot("victime"), IsEmpty());
    EXPECT_EQ(disk.snapshot(moved), moved_holds);
    // Removes the link and gives the folder its name back, since the next case may use the same
    // root.
    disk.remove(root);
    disk.rename(moved, root);
  }
}

TEST_F(Restoring, GivesAVersionANameOfItsOwn) {
  cloud.put(remote("d/rapport.docx"), "ancien", {.mtime = 1'700'000'000});
  cloud.put(remote("d/rapport.docx"), "récent", {.mtime = 1'700'000'500});
  const auto restore_version = [&](const char* version) {
    return dispatcher.restore_version(folder(), "d/rapport.docx", version, {});
  };
  // 1'700'000'000 is 22:13:20 UTC on 14 November 2023. The name bears the version's own time, and
  // the present "rapport.docx" is not needed for it.
  const std::string copy = local("d/rapport (version du 14-11-2023 22h13).docx");

  EXPECT_EQ(must(restore_version("1700000000")), disk.at(copy));

  EXPECT_EQ(disk.read(copy), "ancien");
  // This is the time of the current content, which is not among the previous versions.
  EXPECT_EQ(must_fail(restore_version("1700000500")).text(), "version introuvable");
}

TEST_F(Restoring, ChecksAVersionForWhichTheServerGivesAChecksum) {
  cloud.put(remote("f"), "ancien", {.mtime = 1'700'000'000});
  cloud.put(remote("f"), "récent", {.mtime = 1'700'000'500});
  // The length of 6 fits "ancien", so the copy passes that check and fails on the checksum, which
  // no real content gives in this form.
  const std::string listing = fmt::format(
      "<multistatus><response><href>/remote.php/dav/versions/{}/versions/{}/1700000000</href>"
      "<getcontentlength>6</getcontentlength><checksum>SHA256:00</checksum></response>"
      "</multistatus>",
      server.access().user_id, cloud.stat(remote("f")).value().id);
  server.inject({"PROPFIND", "/versions/"}, Fault::answer(207, listing));

  EXPECT_EQ(
      must_fail(dispatcher.restore_version(folder(), "f", "1700000000", {})).text(),
      "la copie de « f » sur Nimbrale est endommagée : reçue deux fois, elle ne correspond pas "
      "à son empreinte. Relancer la restauration n'y changera rien : restaurez-en une "
      "version précédente");
  EXPECT_THAT(disk.snapshot("Docs"), IsEmpty());
}

// A version has no ETag, so nothing tells that a range would be of the same content.
TEST_F(Restoring, StartsAVersionOverRatherThanJoinTwoParts) {
  // Two different halves, so that parts joined at the wrong place would show in the content.
  const std::string former = std::string(100'000, 'a') + std::string(100'000, 'b');
  cloud.put(remote("f"), former, {.mtime = 1'700'000'000});
  cloud.put(remote("f"), "récent", {.mtime = 1'700'000'500});
  server.inject({"GET"}, Fault::cut().after_body_bytes(50'000).once());

  const platform::Path copy = must(dispatcher.restore_version(folder(), "f", "1700000000", {}));

  EXPECT_EQ(must(platform::read_file(copy)), former);
  const auto gets = server.requests({"GET"});
  ASSERT_EQ(gets.size(), 2U);
  // The second request asks for the whole again, and the 50'000 bytes already received are
  // dropped.
  EXPECT_EQ(gets[1].header("Range"), std::nullopt);
}

TEST_F(Restoring, AVersionIntoAnEmptiedFolderLetsNoPassDeleteTheFile) {
  cloud.put(remote("f"), "ancien", {.mtime = 1'500'000'000});
  write("f", "récent");
  // Sends "récent" over "ancien", which makes the latter the version "1500000000" asked for below.
  sync();
  remove("f");

  must(dispatcher.restore_version(folder(), "f", "1500000000", {}));

  // The copy bears a name of its own, so "f" is still absent. The folder is no longer empty, yet
  // the pass asks before it deletes the only file it knew.
  EXPECT_EQ(sync().pending_deletions, 1U);
}

TEST_F(Restoring, UndeletesIntoAFolderThatIsGoneMeanwhile) {
  write("reste", "x");
  for (int time = 0; time < 2; ++time) {
    write("a/b.txt", "perdu");
    sync();
    remove("a/b.txt");
    sync();
    // Taken before the folder goes too, as that pass may put more into the bin.
    const std::string item = must(dispatcher.trash(folder())).at(0).id;
    remove("a");
    sync();
    // Gives the deletions of the second round a later time, so that `at(0)` finds them and not
    // those of the first.
    clock.advance(std::chrono::seconds(10));

    EXPECT_EQ(must(dispatcher.undelete(folder(), item, {})).files, 1U);

    EXPECT_EQ(disk.read(local("a/b.txt")), "perdu");
    // The item is back on both sides and recorded, folder included, so the pass has nothing to
    // send.
    EXPECT_EQ(sync().uploaded, 0U);
    EXPECT_EQ(on_server(), on_disk());
  }
}

TEST_F(Restoring, UndeletesTheItemOfTheBinNotItsSuccessor) {
  write("f.txt", "ancien");
  sync();
  remove("f.txt");
  sync();
  // Deleting the only file of the folder is held back as a question, and it reaches the bin once
  // agreed to.
  confirm();
  write("f.txt", "successeur");
  sync();

  EXPECT_EQ(must(undelete_latest()).files, 1U);

  // The name is taken, so the old item returns under another one and the successor keeps its
  // content.
  EXPECT_THAT(on_disk(),
              ElementsAre(Pair("f (restored).txt", "ancien"), Pair("f.txt", "successeur")));
}

TEST_F(Restoring, LeavesInTheBinWhatCameFromElsewhere) {
  cloud.put("Privé/f", "x");
  cloud.remove("Privé/f");

  // An item of another folder and one that does not exist give the same answer, and neither leads
  // to a MOVE on the server.
  for (const std::string& item : {cloud.trash().at(0).name, std::string("inconnu.d1")}) {
    EXPECT_EQ(must_fail(dispatcher.undelete(folder(), item, {})).text(),
              "élément introuvable dans la corbeille");
  }
  EXPECT_EQ(requests("MOVE"), 0U);
}

}  // namespace
}  // namespace nimbrale

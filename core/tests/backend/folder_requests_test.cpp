/*
 * Sends the backend the requests that add, browse, restore, undelete and remove protected folders,
 * then compares the answer with the disk, the displayed state and the requests that reached the
 * test server. To look at a restore halfway, a test stalls one server answer, runs the blocking
 * request on a second thread, waits for the stall to be hit, and clears it before collecting the
 * result. The recurring proof is an empty list of DELETE requests: a file still to be restored
 * must not be taken for one the user deleted. The fixtures build on each other, from plain
 * requests to restores in place, then to restores cut short and given up.
 */
#include <fmt/core.h>

#include <functional>

#include <future>

#include "core/tests/support/backend_fixture.h"
#include "core/tests/support/plain_text.h"
#include "platform/testing/disk.h"

namespace nimbrale {
namespace {

using devserver::Fault;
using testing::ElementsAre;
using testing::Field;
using testing::IsEmpty;
using testing::Not;
using testing::SizeIs;
using testing::StartsWith;

class FolderRequest : public BackendFixture {
 protected:
  std::string refusal_of(const platform::Path& path) {
    return must_fail(ask(Request::AddFolder{path}));
  }

  // The engine is stopped afterwards, so that the server only sees the test's requests.
  FolderId protect_then_stop() {
    log_in();
    const FolderId id = protect();
    // The stop is given a minute so that the engine has ended before the list is cleared; a late
    // pass would otherwise add its own requests to it.
    backend_->stop_engine(std::chrono::minutes(1));
    server_.clear_requests();
    return id;
  }
};

TEST_F(FolderRequest, RefusesTheDataFolderUnderAnyName) {
  store_account();
  dir_.mkdir("data/journaux");
  dir_.mkdir("Docs");
  // The folder itself, a child that does not exist, and a detour through "..": the refusal can
  // rest neither on the text of the path nor on the folder being there. The next two names are
  // added only where the file system ignores case and where a link could be made.
  std::vector names{dir_.at("data"), dir_.at("data/absent"),
                    dir_.at("Docs") / ".." / "data" / "journaux"};
  if (!platform::test::kCaseSensitiveNames) names.push_back(dir_.at("DATA/Journaux"));
  if (platform::test::make_link(dir_.at("lien"), data_dir_)) names.push_back(dir_.at("lien"));
  for (const platform::Path& name : names) {
    EXPECT_EQ(refusal_of(name),
              "ce dossier appartient au connecteur Nimbrale : choisissez un de vos dossiers");
  }
  // This name begins with "data" but is a sibling of the data folder, so a comparison by plain
  // text prefix would wrongly refuse it.
  dir_.mkdir("data2");
  must(ask(Request::AddFolder{dir_.at("data2")}));
}

TEST_F(FolderRequest, SaysWhyItCannotBeServed) {
  write("Docs/a.txt", "un");
  // No account is stored yet, and still the answer is about the path: a file given as a folder is
  // refused before the account is looked at.
  EXPECT_EQ(refusal_of(dir_.at("Docs/a.txt")),
            "ce dossier n'est pas accessible au service Nimbrale. Pour un partage réseau, indiquez "
            R"(son chemin réseau (\\serveur\partage) plutôt qu'une lettre de lecteur.)");
  EXPECT_EQ(refusal_of(dir_.at("Docs")), "ce PC n'est pas connecté à Nimbrale");
  // The refusal comes before the index is created, so a PC without an account gets no database.
  EXPECT_FALSE(dir_.exists("data/state.db"));

  store_account();
  EXPECT_EQ(must_fail(ask(Request::Trash{-1})), "ce dossier n'est plus protégé");
  must(ask(Request::AddFolder{dir_.at("Docs")}));
  EXPECT_THAT(refusal_of(dir_.at("Docs")),
              StartsWith("ce dossier recoupe un dossier déjà protégé"));
}

TEST_F(FolderRequest, RefusesDotSegmentsBeforeAskingTheServer) {
  const FolderId id = protect_then_stop();
  for (const char* rel : {"..", "../Autre/a.txt", "x/./a.txt"}) {
    for (const Request& request :
         std::vector<Request>{Request::ListRemote{id, rel}, Request::Restore{id, rel, {}},
                              Request::Versions{id, rel}, Request::RestoreVersion{id, rel, "1", {}},
                              Request::Undelete{id, "a.txt.d1", rel, {}}}) {
      // Three paths through five kinds of request make fifteen refusals; the index printed on a
      // failure tells which kind let the path through. For the undelete, the item itself is well
      // formed and only the path beside it is refused.
      EXPECT_FALSE(ask(request).has_value()) << rel << " " << request.action.index();
    }
  }
  EXPECT_THAT(server_.requests(), IsEmpty());
}

TEST_F(FolderRequest, ARestoreTellsWhatItDidAndWhichFolderShowsIt) {
  write("Docs/x/y/c.txt", "trois");
  const FolderId id = protect_then_stop();
  const auto opened_by = [&](const Request& request) {
    return platform::Path(must(ask(request)).at("open"));
  };
  // The folder to open depends on what was restored. A whole folder gets a directory of its own
  // name in the destination, here D/Docs. A single file lands directly in the destination without
  // its x/y. With no destination the file returns to its place, and the directory that holds it is
  // opened.
  EXPECT_EQ(opened_by(Request::Restore{id, "", dir_.at("D")}), dir_.at("D/Docs"));
  EXPECT_EQ(opened_by(Request::Restore{id, "x/y/c.txt", dir_.at("D")}), dir_.at("D"));
  EXPECT_EQ(opened_by(Request::Restore{id, "x/y/c.txt", {}}), dir_.at("Docs/x/y"));

  write("Docs/a.txt", "retouché");
  // a.txt was edited since its upload, so the server's copy is written beside it under a new name:
  // one file of 2 bytes, "un". c.txt still matches and counts as identical. Each renamed entry
  // pairs the path that was wanted with the path that was used, and the second one is needed to
  // read the file back.
  const Json report = must(ask(Request::Restore{id, "", {}})).at("report");
  const platform::Path beside(report.at("renamed").at(0).at(1));
  EXPECT_EQ(report,
            Json({{"files", 1},
                  {"bytes", 2},
                  {"identical", 1},
                  {"renamed",
                   Json::array({Json::array({dir_.at("Docs/a.txt").bytes(), beside.bytes()})})}}));
  EXPECT_EQ(dir_.read("Docs/" + std::string(beside.file_name())), "un");
}

TEST_F(FolderRequest, AnUndeleteSucceedsEvenWhenNoFolderCanBeNamedForIt) {
  const FolderId id = protect_then_stop();
  server_.device().remove("Sauvegardes PC/Accueil/Docs/a.txt");
  dir_.remove("Docs/a.txt");
  // The removal on the server has put the file in its trash bin, where it is the only item, hence
  // the first entry.
  const std::string item = must(ask(Request::Trash{id})).at(0).at("id");
  // The length of 9 is given because the string holds a null character, at which a plain literal
  // would be cut to "x". No path can carry that name, so the answer falls back to the protected
  // folder, while the file still returns to where it was deleted.
  EXPECT_EQ(must(ask(Request::Undelete{id, item, std::string("x\0y/a.txt", 9), {}})).at("open"),
            dir_.at("Docs").bytes());
  EXPECT_EQ(dir_.read("Docs/a.txt"), "un");
}

TEST_F(FolderRequest, RefusedCredentialsShowInTheStateButLeaveTheEngineRunning) {
  log_in();
  const FolderId id = protect();
  server_.revoke_passwords();
  EXPECT_EQ(must_fail(ask(Request::Trash{id})),
            "identifiants refusés par Nimbrale (reconnectez-vous)");
  EXPECT_EQ(title(), "Reconnexion nécessaire");
  EXPECT_TRUE(state().live.running);
}

TEST_F(FolderRequest, ALongRestoreDoesNotHoldUpTheState) {
  const FolderId id = protect_then_stop();
  const auto stall = server_.inject({"GET", "a.txt"}, Fault::stall());
  // The request blocks as long as its download is stalled, so it needs its own thread for this one
  // to ask for the state meanwhile.
  auto restore = std::async(std::launch::async, [&] {
    return ask(Request::Restore{id, "", dir_.at("D")});
  });
  EXPECT_TRUE(stall.wait_for_hits());
  EXPECT_THAT(state().folders, SizeIs(1));
  EXPECT_FALSE(dir_.exists("D/Docs/a.txt"));
  stall.clear();
  must(restore.get());
}

// A body that keeps coming, however slowly, ends only when its file is whole, or when nobody may
// wait for it any more.
class EndOfARestore : public FolderRequest {
 protected:
  // Starts a download that would go on for long, runs `end` in the middle of it, and expects the
  // restore to be cancelled and to leave no partial file. `end` runs on the test's thread while
  // the restore waits on another.
  void restore_slowly_until(const std::function<void()>& end) {
    const FolderId id = protect_then_stop();
    server_.device().put("Sauvegardes PC/Accueil/Docs/lent.bin", std::string(20'000, 'x'));
    const auto trickle =
        server_.inject({"GET", "lent.bin"}, Fault::trickle_body(std::chrono::milliseconds(10)));
    auto restore = std::async(std::launch::async, [&] {
      return ask(Request::Restore{id, "lent.bin", dir_.at("D")});
    });
    ASSERT_TRUE(trickle.wait_for_hits());

    end();

    // The outcome is noted before the trickle is cleared: a restore that finishes only because the
    // body then comes at full speed must not count as ended. Clearing it afterwards keeps get()
    // from hanging if the cancellation did not work.
    const bool ended = restore.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    trickle.clear();
    EXPECT_TRUE(ended);
    EXPECT_EQ(must_fail(restore.get()), "opération annulée");
    // The destination may or may not have been created by then; if it was, it has to be empty.
    if (dir_.exists("D")) {
      EXPECT_THAT(dir_.snapshot("D"), IsEmpty());
    }
  }
};

TEST_F(EndOfARestore, ALogoutEndsTheDownloadUnderWay) {
  restore_slowly_until([&] { must(ask(Request::Logout{})); });
}

TEST_F(EndOfARestore, TheBackendsStopEndsTheDownloadUnderWay) {
  restore_slowly_until([&] { backend_->shut_down(); });
}

// A real server takes long enough to list a tree for the deletion to settle in the meantime.
class RestoreInPlace : public FolderRequest {
 protected:
  // "Docs" is protected with `others` files beside a folder of `files` files named by `name`, each
  // holding `content`, which the user then deletes.
  FolderId protect_then_delete(int others, int files, const std::function<std::string(int)>& name,
                               std::string_view content) {
    for (int n = 0; n < others; ++n) write(fmt::format("Docs/f{}", n), "contenu");
    for (int n = 0; n < files; ++n) write("Docs/" + name(n), content);
    log_in();
    const FolderId id = protect();
    // Cuts the first name at its slash to find the folder to delete: "Clients/c0.txt" gives
    // "Clients". The names therefore have to share their first segment, or the other files would
    // stay on the disk.
    dir_.remove("Docs/" + name(0).substr(0, name(0).find('/')));
    return id;
  }

  // The user deletes "X", which holds `files` files, and a pass sends it to the trash bin. Answers
  // the folder and the item of the bin.
  std::pair<FolderId, std::string> delete_into_trash(int others, int files) {
    // Two digits make the order of the names the order of the numbers, so that f10 is the eleventh
    // file and not the third.
    const FolderId id = protect_then_delete(
        others, files, [](int n) { return fmt::format("X/f{:02}", n); }, "x");
    must(ask(Request::SyncNow{}));
    // Waiting for the copy to leave the server matters: before that, the trash bin has no item to
    // name. It is taken as the first entry, which supposes a bin that was empty before.
    run_until([&] { return !copy_of("Docs/X/f00") && title() == kAllProtected; });
    return {id, must(ask(Request::Trash{id})).at(0).at("id")};
  }

  void restore_while_the_listing_of(const std::string& slow_folder,
                                    const std::vector<std::string>& files) {
    for (const std::string& rel : files) write("Docs/lot/" + rel, "contenu");
    log_in();
    const FolderId id = protect();
    // Kept to recognise, further down, a pass that succeeded after the restore and not the one
    // that protected the folder.
    const auto protected_at = state().folders.at(0).last_success_at;
    server_.clear_requests();
    dir_.remove("Docs/lot");

    // Holds the restore while it is still listing the server's tree, when no file is back on the
    // disk yet. That is when a pass would see the whole folder as deleted, so one is asked for,
    // and 30 s of the test clock go by to let it act.
    const auto stall = server_.inject({"PROPFIND", "Docs/lot/" + slow_folder}, Fault::stall());
    auto restore = std::async(std::launch::async, [&] {
      return ask(Request::Restore{id, "lot", {}});
    });
    EXPECT_TRUE(stall.wait_for_hits());
    must(ask(Request::SyncNow{}));
    const Clock::Instant stalled_at = clock_.monotonic();
    run_until([&] { return clock_.monotonic() - stalled_at > std::chrono::seconds(30); });
    EXPECT_THAT(server_.requests({"DELETE"}), IsEmpty());
    stall.clear();

    EXPECT_EQ(must(restore.get()).at("report").at("files"), files.size());
    for (const std::string& rel : files) EXPECT_EQ(dir_.read("Docs/lot/" + rel), "contenu");
    // A later success proves that a pass has looked at the restored files. It must find nothing to
    // do: a PUT or MKCOL would mean that the files were taken for new ones, a DELETE that they
    // were taken for missing.
    run_until([&] {
      return state().folders.at(0).last_success_at > protected_at && title() == kAllProtected;
    });
    EXPECT_EQ(state().folders.at(0).state, FolderState::Ok);
    for (const char* method : {"DELETE", "PUT", "MKCOL", "MOVE"}) {
      EXPECT_THAT(server_.requests({method}), IsEmpty()) << method;
    }
  }
};

TEST_F(RestoreInPlace, BringsBackAWideFolderThatNoPassDeletesMeanwhile) {
  // Eight sibling folders, d1 to d8, hold one file each, and the listing of the last is the one
  // held up.
  std::vector<std::string> files;
  for (int n = 1; n <= 8; ++n) files.push_back(fmt::format("d{}/f", n));
  restore_while_the_listing_of("d8", files);
}

TEST_F(RestoreInPlace, BringsBackADeepFolderThatNoPassDeletesMeanwhile) {
  std::string deepest = "n1";
  // Appends n2 to n21, which makes 21 nested levels. One file lies at the top and one at the very
  // bottom, so the restore has to walk the whole depth to find the second.
  for (int level = 2; level < 22; ++level) deepest += fmt::format("/n{}", level);
  restore_while_the_listing_of(deepest, {"f", deepest + "/f"});
}

// The user deletes "Clients" and restores it at once, and the server fails the fourth of its files.
TEST_F(RestoreInPlace, AFailedRestoreLeavesWhatDidNotComeBackOnTheServer) {
  for (int n = 0; n < 40; ++n) write(fmt::format("Docs/f{}", n), "contenu");
  for (int n = 0; n < 10; ++n) write(fmt::format("Docs/Clients/c{}.txt", n), "client");
  log_in();
  const FolderId id = protect();
  server_.clear_requests();
  dir_.remove("Docs/Clients");
  // The restore stops at the first file the server fails: c0, c1 and c2 are back, and c3 to c9 are
  // not, which makes the 7 of the message although a single download failed.
  server_.inject({"GET", "Clients/c3.txt"}, Fault::status(500));

  EXPECT_EQ(must_fail(ask(Request::Restore{id, "Clients", {}})),
            "7 fichiers de « Clients » non restaurés : Nimbrale est momentanément indisponible "
            "(code 500). Leur copie reste sur Nimbrale : relancez la restauration");
  server_.clear_faults();
  run_until([&] {
    const FolderView card = state().folders.at(0);
    return card.state == FolderState::Partial && !card.busy;
  });
  run_until_title("7 fichiers non restaurés");
  EXPECT_EQ(state().folders.at(0).unrestored, 7);
  EXPECT_THAT(server_.requests({"DELETE"}), IsEmpty());

  // The second attempt takes up where the first stopped: it fetches the 7 missing files and finds
  // the 3 others already identical.
  const Json report = must(ask(Request::Restore{id, "Clients", {}})).at("report");
  EXPECT_EQ(report.at("files"), 7);
  EXPECT_EQ(report.at("identical"), 3);
  run_until_title(kAllProtected);
  EXPECT_EQ(state().folders.at(0).unrestored, 0);
  EXPECT_THAT(server_.requests({"DELETE"}), IsEmpty());
  EXPECT_THAT(server_.requests({"PUT"}), IsEmpty());
}

// Chosen in the dialog, the folder itself, or the one where the item was, is its own place.
TEST_F(RestoreInPlace, ADestinationAtTheItemsOwnPlaceIsARestoreInPlace) {
  for (int n = 0; n < 5; ++n) write(fmt::format("Docs/Clients/sous/c{}.txt", n), "client");
  log_in();
  const FolderId id = protect();
  // Each destination is the folder that directly holds the item: "Clients" lies in "Docs", and
  // c1.txt in "Docs/Clients/sous". The second case relies on the first having brought everything
  // back.
  const std::pair<std::string, std::string> cases[] = {
      {"Clients", "Docs"}, {"Clients/sous/c1.txt", "Docs/Clients/sous"}};
  for (const auto& place : cases) {
    const std::string& rel = place.first;
    const std::string& destination = place.second;
    server_.clear_requests();
    dir_.remove("Docs/" + rel);
    const auto stall = server_.inject({"GET", "c1.txt"}, Fault::stall());
    auto restore = std::async(std::launch::async, [&] {
      return ask(Request::Restore{id, rel, dir_.at(destination)});
    });
    EXPECT_TRUE(stall.wait_for_hits());
    must(ask(Request::SyncNow{}));
    const Clock::Instant stalled_at = clock_.monotonic();
    run_until([&] { return clock_.monotonic() - stalled_at > std::chrono::seconds(30); });
    // If the destination were taken for a place elsewhere, the folder would not be marked as
    // restoring, and the pass asked for above could delete the server's copy.
    EXPECT_TRUE(state().folders.at(0).restoring) << rel;
    stall.clear();

    EXPECT_EQ(must(restore.get()).at("open"), dir_.at(destination).bytes());
    run_until_title(kAllProtected);
    // No PUT either: the pass has to recognise the restored files as those the server already
    // holds.
    for (const char* method : {"DELETE", "PUT", "MKCOL"}) {
      EXPECT_THAT(server_.requests({method}), IsEmpty()) << rel << " " << method;
    }
  }
}

// A second folder named "Docs" is kept on the server as "Docs (2)": chosen in the dialog, the
// folder that held it, or the folder itself, is its own place all the same.
TEST_F(RestoreInPlace, AFolderKeptUnderAnotherNameComesBackAtItsOwnPlace) {
  log_in();
  protect();
  const FolderId id = protect("Autre/Docs");
  ASSERT_EQ(state().folders.back().name, "Docs (2)");
  // In the first case the whole folder is gone, and the user picks the one that held it. In the
  // second only its file is gone, and the user picks the emptied folder itself. Both have to bring
  // a.txt back to "Autre/Docs".
  const std::pair<const char*, const char*> cases[] = {{"Autre/Docs", "Autre"},
                                                       {"Autre/Docs/a.txt", "Autre/Docs"}};
  for (const auto& [removed, destination] : cases) {
    dir_.remove(removed);
    // True in the second case only, where the emptied folder first has to reach its question about
    // deletions; the restore then has to settle that question too.
    if (dir_.exists("Autre/Docs")) {
      must(ask(Request::SyncNow{}));
      run_until([&] { return state().folders.back().state == FolderState::ConfirmDeletions; });
    }
    server_.clear_requests();
    EXPECT_EQ(must(ask(Request::Restore{id, "", dir_.at(destination)})).at("open"),
              dir_.at("Autre/Docs").bytes());
    EXPECT_EQ(dir_.read("Autre/Docs/a.txt"), "un") << destination;
    // The server's name must not leak onto the disk, neither beside the folder nor inside it.
    EXPECT_FALSE(dir_.exists("Autre/Docs (2)")) << destination;
    EXPECT_FALSE(dir_.exists("Autre/Docs/Docs (2)")) << destination;
    run_until_title(kAllProtected);
    for (const char* method : {"DELETE", "PUT", "MKCOL"}) {
      EXPECT_THAT(server_.requests({method}), IsEmpty()) << destination << " " << method;
    }
  }
}

// A folder that is gone and comes back through a restore reads neither missing nor emptied.
TEST_F(RestoreInPlace, TheStateShowsARestoreUnderWayAndNoQuestion) {
  for (int n = 0; n < 5; ++n) write(fmt::format("Docs/f{}", n), "contenu");
  log_in();
  const FolderId id = protect();
  dir_.remove("Docs");
  must(ask(Request::SyncNow{}));
  // Windows may keep a watched folder as an empty one for a while, which asks for a confirmation.
  run_until([&] {
    const FolderState shown = state().folders.at(0).state;
    return shown == FolderState::RootMissing || shown == FolderState::ConfirmDeletions;
  });
  const auto stall = server_.inject({"GET", "Docs/f3"}, Fault::stall());
  auto restore = std::async(std::launch::async, [&] { return ask(Request::Restore{id, "", {}}); });
  EXPECT_TRUE(stall.wait_for_hits());

  const UiState during = state();
  EXPECT_EQ(during.live.busy_folder, id);
  // The folder holds six files, the five written above and the a.txt that protect() adds. They
  // come back in the order of their names, so a.txt, f0, f1 and f2 are done when f3 stalls: 4 of
  // 6, with 2 still unrestored.
  EXPECT_EQ(during.live.current, (Current{"restore", "f3", 4, 6}));
  EXPECT_TRUE(during.folders.at(0).restoring);
  EXPECT_EQ(during.folders.at(0).state, FolderState::Partial);
  EXPECT_EQ(during.overall.title, "Restauration en cours…");
  EXPECT_EQ(plain(during.overall.detail), "« Docs » : 4 / 6 fichiers restaurés");
  // Taken before the stall is cleared, since the JSON form has to show the same moment as the
  // state read above. It is a copy, so it can be examined after the restore has gone on.
  Json record = must(ask(Request::State{}));
  stall.clear();
  EXPECT_EQ(record["live"]["current"]["action"], "restore");
  EXPECT_EQ(record["folders"][0]["restoring"], true);
  EXPECT_EQ(record["folders"][0]["unrestored"], 2);

  must(restore.get());
  run_until_title(kAllProtected);
  EXPECT_FALSE(state().folders.at(0).restoring);
  EXPECT_THAT(server_.requests({"DELETE"}), IsEmpty());
}

// What the user gives up of a cut restore is then weighed as any other missing file.
class ForgottenRestore : public RestoreInPlace {
 protected:
  // The restore of "Clients" fails at its second file. Answers the folder and how many stayed.
  std::pair<FolderId, std::int64_t> cut_restore(int others, int clients) {
    // c1.txt comes right after c0.txt, so exactly one file is restored and `clients` - 1 stay
    // behind: 9 of 10, or 29 of 30. `others` sets how much of the folder is left on the disk,
    // which decides whether giving up leads to deletions at once or to a question.
    const FolderId id = protect_then_delete(
        others, clients, [](int n) { return fmt::format("Clients/c{}.txt", n); }, "client");
    server_.inject({"GET", "Clients/c1.txt"}, Fault::status(500));
    must_fail(ask(Request::Restore{id, "Clients", {}}));
    server_.clear_faults();
    // The count is read only once a pass has ended and the card shows it; read earlier, it could
    // still be zero.
    run_until([&] {
      const FolderView card = state().folders.at(0);
      return card.state == FolderState::Partial && !card.busy && card.unrestored > 0;
    });
    EXPECT_THAT(server_.requests({"DELETE"}), IsEmpty());
    server_.clear_requests();
    return {id, state().folders.at(0).unrestored};
  }

  // A pass asked for now, and over.
  void pass_settles() {
    const auto before = state().folders.at(0).last_success_at;
    // The clock counts whole seconds, so without this step a pass that ends within the same second
    // would show the same success time, and the wait below would never see it as newer.
    clock_.advance(std::chrono::seconds(1));
    must(ask(Request::SyncNow{}));
    run_until([&] {
      const FolderView card = state().folders.at(0);
      return card.last_success_at > before && !card.busy;
    });
  }

  // As the card shows the list.
  TextResult<Json> give_up(FolderId id) {
    // Sends back the count and the revision that the card shows, by which the backend can tell
    // whether the list is still the one the user saw.
    const FolderView card = state().folders.at(0);
    return ask(Request::ForgetUnrestored{id, card.unrestored, card.unrestored_revision});
  }
};

TEST_F(ForgottenRestore, TheNextPassDeletesWhatTheUserGaveUp) {
  // The folder had 51 files with a.txt, and 9 are missing: few enough to be deleted without a
  // question.
  const auto [id, left] = cut_restore(40, 10);
  EXPECT_EQ(left, 9);
  must(give_up(id));
  run_until(
      [&] { return state().folders.at(0).state == FolderState::Ok && title() == kAllProtected; });
  EXPECT_THAT(server_.requests({"DELETE"}), SizeIs(left));
  EXPECT_THAT(server_.requests({"PUT"}), IsEmpty());
}

TEST_F(ForgottenRestore, ManyGivenUpAtOnceAwaitTheUsersConfirmation) {
  // Here 29 of the 35 files are missing, so giving them up does not delete them yet: they move
  // from the unrestored count to the pending deletions, and wait for an answer.
  const auto [id, left] = cut_restore(4, 30);
  EXPECT_EQ(left, 29);
  must(give_up(id));
  run_until([&] { return state().folders.at(0).state == FolderState::ConfirmDeletions; });
  const FolderView card = state().folders.at(0);
  EXPECT_EQ(card.pending_deletions, left);
  EXPECT_EQ(card.unrestored, 0);
  EXPECT_THAT(server_.requests({"DELETE"}), IsEmpty());

  // The confirmation carries the count and the revision of the held list, as the request to give
  // up does for its own list.
  must(ask(Request::ConfirmDeletions{id, card.pending_deletions, card.held_revision}));
  run_until([&] { return state().folders.at(0).state == FolderState::Ok; });
  EXPECT_THAT(server_.requests({"DELETE"}), SizeIs(left));
}

// From a second window, or from a confirmation box that was open when a restore began: what the
// restore writes meanwhile is no part of what the user gave up.
TEST_F(ForgottenRestore, GivingUpAnswersOnlyTheListThatWasShown) {
  const FolderId id = cut_restore(40, 10).first;
  const FolderView shown = state().folders.at(0);
  const Request::ForgetUnrestored as_shown{id, shown.unrestored, shown.unrestored_revision};

  // After the first cut, c1 to c9 are missing. This restore brings back c1 to c4, stalls at c5
  // while the user gives up, then goes on through c6 and fails at c7. That leaves c7, c8 and c9,
  // the 3 files counted below.
  server_.inject({"GET", "Clients/c7.txt"}, Fault::status(500));
  const auto stall = server_.inject({"GET", "Clients/c5.txt"}, Fault::stall());
  auto restore = std::async(std::launch::async, [&] {
    return ask(Request::Restore{id, "Clients", {}});
  });
  ASSERT_TRUE(stall.wait_for_hits());
  // Asked on its own thread so that a backend that made the request wait for the restore would
  // show as unanswered after 30 s. The stall is cleared before get(), so that both threads can end
  // in that case too.
  auto during = std::async(std::launch::async, [&] { return ask(as_shown); });
  const bool answered = during.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
  stall.clear();
  EXPECT_TRUE(answered);
  EXPECT_EQ(must_fail(during.get()),
            "une restauration de ce dossier est en cours : attendez sa fin avant de renoncer aux "
            "fichiers non restaurés");
  run_until([&] { return restore.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
  EXPECT_THAT(must_fail(restore.get()), StartsWith("3 fichiers de « Clients » non restaurés"));
  server_.clear_faults();

  // The request still speaks of 9 files under the old revision, while 3 remain. Accepting it would
  // give up a list the user has not seen, so it is refused whole.
  EXPECT_EQ(must_fail(ask(as_shown)),
            "la liste des fichiers non restaurés a changé depuis son affichage : rien n'a été "
            "retiré, vérifiez-la avant de recommencer");
  run_until([&] {
    const FolderView card = state().folders.at(0);
    return card.state == FolderState::Partial && !card.busy && !card.restoring;
  });
  EXPECT_EQ(state().folders.at(0).unrestored, 3);
  EXPECT_THAT(server_.requests({"DELETE"}), IsEmpty());

  must(give_up(id));
  run_until(
      [&] { return state().folders.at(0).state == FolderState::Ok && title() == kAllProtected; });
  EXPECT_THAT(server_.requests({"DELETE"}), SizeIs(3));
  EXPECT_FALSE(copy_of("Docs/Clients/c7.txt"));
}

// "X" is deleted, goes to the trash bin with the next pass, and its undelete is cut at its
// eleventh file.
TEST_F(ForgottenRestore, WhatACutUndeleteLeftGoesBackToTheTrashBinOnceGivenUp) {
  // Of the 30 files, f00 to f09 come back before f10 fails, which leaves 20.
  const auto [id, item] = delete_into_trash(40, 30);
  server_.inject({"GET", "X/f10"}, Fault::status(500));
  must_fail(ask(Request::Undelete{id, item, "X", {}}));
  server_.clear_faults();
  run_until([&] {
    const FolderView card = state().folders.at(0);
    return card.state == FolderState::Partial && !card.busy && !card.restoring;
  });
  EXPECT_EQ(state().folders.at(0).unrestored, 20);
  // The first attempt has already taken the item out of the bin and back into the folder's copy on
  // the server, so it cannot be undeleted twice. The missing files are now to be restored from
  // that copy.
  EXPECT_EQ(must_fail(ask(Request::Undelete{id, item, "X", {}})),
            "« X » n'est plus dans la corbeille de Nimbrale : ses 20 fichiers non restaurés sont "
            "dans sa copie actuelle, d'où vous pouvez les restaurer");

  server_.clear_requests();
  must(give_up(id));
  run_until(
      [&] { return state().folders.at(0).state == FolderState::Ok && title() == kAllProtected; });
  // Only the files given up are deleted, one by one, since the folder also holds the ten that came
  // back. The bin therefore ends with 20 separate items instead of one folder.
  EXPECT_THAT(server_.requests({"DELETE"}), SizeIs(20));
  devserver::Snapshot kept;
  for (int n = 0; n < 10; ++n) kept.emplace(fmt::format("f{:02}", n), "x");
  EXPECT_EQ(server_.device().snapshot("Sauvegardes PC/Accueil/Docs/X"), kept);
  EXPECT_THAT(server_.device().trash(), SizeIs(20));
  EXPECT_EQ(state().folders.at(0).unrestored, 0);
}

// After a cut restore, the user makes an item of the other type at a name that is still to be
// restored: a file where a folder was, or a folder where a file was.
TEST_F(ForgottenRestore, AnItemOfAnotherTypeNeverTakesThePlaceOfWhatIsStillToBeRestored) {
  for (int n = 0; n < 40; ++n) write(fmt::format("Docs/f{}", n), "contenu");
  for (const char* item : {"A", "B"}) {
    for (int sub = 0; sub < 3; ++sub) {
      for (int n = 0; n < 10; ++n)
        write(fmt::format("Docs/{}/sub{}/f{}", item, sub, n), "à garder");
    }
  }
  log_in();
  const FolderId id = protect();
  // A and B hold 30 files each in three subfolders. In A the user makes a file where the folder
  // sub1 was, and in B a folder where the file sub1/f5 was. Sending either one would have to
  // remove copies that are still to be restored.
  const struct {
    const char* item;
    const char* made;
    bool is_dir;
  } cases[] = {{"A", "A/sub1", false}, {"B", "B/sub1/f5", true}};
  for (const auto& place : cases) {
    dir_.remove(fmt::format("Docs/{}", place.item));
    // f0, f1 and f2 of sub0 come back before f3 fails, so 27 of the 30 files stay unrestored.
    server_.inject({"GET", fmt::format("{}/sub0/f3", place.item)}, Fault::status(500));
    must_fail(ask(Request::Restore{id, place.item, {}}));
    server_.clear_faults();
    if (place.is_dir) {
      dir_.mkdir(fmt::format("Docs/{}", place.made));
    } else {
      write(fmt::format("Docs/{}", place.made), "nouveau");
    }
    server_.clear_requests();
    pass_settles();
    EXPECT_THAT(server_.requests({"DELETE"}), IsEmpty()) << place.made;
    EXPECT_EQ(state().folders.at(0).state, FolderState::Partial);
    EXPECT_EQ(state().folders.at(0).unrestored, 27) << place.made;
    EXPECT_EQ(copy_of(fmt::format("Docs/{}/sub1/f5", place.item)), "à garder") << place.made;
    // The user's item is the one thing in error: it is held back, with its reason, until the place
    // is free on the server.
    EXPECT_THAT(state().folders.at(0).errors,
                ElementsAre(Field(&FileError::message, StartsWith("non envoyé : Nimbrale"))));

    // Given up, the copy goes, and the user's item takes its place.
    must(give_up(id));
    run_until(
        [&] { return state().folders.at(0).state == FolderState::Ok && title() == kAllProtected; });
    EXPECT_THAT(server_.requests({"DELETE"}), Not(IsEmpty())) << place.made;
    const auto made =
        server_.device().stat(fmt::format("Sauvegardes PC/Accueil/Docs/{}", place.made));
    EXPECT_TRUE(made && made->is_folder == place.is_dir) << place.made;
  }
}

// The server fails the lookup of each restore.
TEST_F(ForgottenRestore, TheListCountsOnlyTheFilesThatAreReallyMissing) {
  for (int n = 0; n < 40; ++n) write(fmt::format("Docs/f{}", n), "contenu");
  for (int n = 0; n < 30; ++n) write(fmt::format("Docs/A/f{}", n), "a");
  log_in();
  const FolderId id = protect();
  const auto cut_restore = [&](const char* rel) {
    // The restore fails before it knows a single file, so what is missing has to be worked out by
    // comparing the disk with the server. The lambda hides the fixture's method of the same name,
    // which fails a download instead of the lookup.
    const auto lookup =
        server_.inject({"PROPFIND", fmt::format("Docs/{}", rel)}, Fault::status(503));
    must_fail(ask(Request::Restore{id, rel, {}}));
    lookup.clear();
  };

  // All of "A" is still on the disk: nothing is missing, and a deletion in it is one.
  cut_restore("A");
  pass_settles();
  EXPECT_EQ(state().folders.at(0).unrestored, 0);
  EXPECT_EQ(title(), kAllProtected);
  server_.clear_requests();
  // The failed restore of "A" must not shield the folder for good: a file deleted afterwards is an
  // ordinary deletion and leaves the server.
  dir_.remove("Docs/A/f1");
  pass_settles();
  EXPECT_THAT(server_.requests({"DELETE"}), SizeIs(1));
  EXPECT_FALSE(copy_of("Docs/A/f1"));

  // "A" and then one of its files: each missing file counts once.
  dir_.remove("Docs/A");
  cut_restore("A");
  // f0 is now covered twice, by the restore of "A" and by its own. Since f1 was deleted for good
  // above, 29 files are missing, and counting f0 twice would give 30.
  cut_restore("A/f0");
  pass_settles();
  EXPECT_EQ(state().folders.at(0).unrestored, 29);
  EXPECT_EQ(title(), "29 fichiers non restaurés");
  EXPECT_EQ(must(ask(Request::Restore{id, "A", {}})).at("report").at("files"), 29);
  pass_settles();
  EXPECT_EQ(title(), kAllProtected);
}

// The user deleted "X" from the folder, and wants a copy of it outside.
TEST_F(RestoreInPlace, AnUndeleteElsewhereLeavesTheItemInTheTrashBin) {
  // With no other files, the folder keeps only a.txt beside the deleted "X", whose three files are
  // now in the bin.
  const auto [id, item] = delete_into_trash(0, 3);

  dir_.mkdir("Ailleurs");
  EXPECT_EQ(must(ask(Request::Undelete{id, item, "X", dir_.at("Ailleurs")})).at("open"),
            dir_.at("Ailleurs").bytes());
  EXPECT_EQ(dir_.read("Ailleurs/X/f02"), "x");
  EXPECT_FALSE(server_.device().exists("Sauvegardes PC/Accueil/Docs/X"));
  ASSERT_THAT(server_.device().trash(), SizeIs(1));
  EXPECT_EQ(server_.device().trash().at(0).location, "Sauvegardes PC/Accueil/Docs/X");

  // A restore of the whole folder brings back what the server's copy holds, and "X" is not part of
  // it: had the undelete put it back there, it would reappear on the disk here.
  must(ask(Request::Restore{id, "", {}}));
  EXPECT_FALSE(dir_.exists("Docs/X"));
  run_until_title(kAllProtected);
}

// The pass has read the disk and waits for the server when the whole restore begins and ends.
TEST_F(RestoreInPlace, AFileRestoredDuringAPassIsNotDeletedByIt) {
  for (int n = 0; n < 5; ++n) write(fmt::format("Docs/f{}", n), "premier");
  log_in();
  const FolderId id = protect();
  const auto last_success = [&] { return state().folders.at(0).last_success_at; };
  const auto protected_at = last_success();
  // Moves the time on so that the success of the next pass is later than the first one's.
  clock_.advance(std::chrono::seconds(1));
  write("Docs/f0", "second");
  must(ask(Request::SyncNow{}));
  run_until([&] { return last_success() > protected_at; });
  const std::string f0 = "Sauvegardes PC/Accueil/Docs/f0";
  const std::vector<std::int64_t> history = server_.device().versions(f0);
  ASSERT_THAT(history, SizeIs(2));
  const auto before = last_success();

  dir_.remove("Docs/f0");
  // This new file is there to hold the pass: its stalled PUT stops it after it has read a disk
  // without f0, and before it can act on that absence. The restore of f0 then runs from start to
  // end in the gap.
  write("Docs/gros", std::string(std::size_t{1} << 20, 'g'));
  const auto stall = server_.inject({"PUT", "Docs/gros"}, Fault::stall());
  server_.clear_requests();
  // The engine's next tick, which the test clock brings, takes the request.
  must(ask(Request::SyncNow{}));
  run_until([&] { return stall.hits() > 0; });
  must(ask(Request::Restore{id, "f0", {}}));
  stall.clear();

  run_until([&] { return last_success() > before && title() == kAllProtected; });
  EXPECT_THAT(server_.requests({"DELETE"}), IsEmpty());
  // The single PUT is that of the new file. The unchanged list of versions shows that f0 was
  // neither deleted and sent again nor given a third version.
  EXPECT_THAT(server_.requests({"PUT"}), SizeIs(1));
  EXPECT_EQ(server_.device().versions(f0), history);
  EXPECT_EQ(copy_of("Docs/f0"), "second");
  EXPECT_EQ(dir_.read("Docs/f0"), "second");
  EXPECT_EQ(state().folders.at(0).state, FolderState::Ok);
}

// The server's own copy is damaged: each restore of it says so once, and what can be done.
TEST_F(RestoreInPlace, ADamagedCopyIsToldOnceWithTheOneThingToDo) {
  for (const char* name : {"A/b.txt", "A/c.txt", "A/d.txt"})
    write(fmt::format("Docs/{}", name), name);
  log_in();
  const FolderId id = protect();
  constexpr std::string_view kDamagedB =
      "la copie de « A/b.txt » sur Nimbrale est endommagée : reçue deux fois, elle ne correspond "
      "pas à son empreinte. Relancer la restauration n'y changera rien : restaurez-en une version "
      "précédente";
  const struct {
    const char* rel;
    std::vector<const char*> damaged;
    std::string message;
  } cases[] = {
      {"A/b.txt", {"A/b.txt"}, std::string(kDamagedB)},
      {"A", {"A/b.txt"}, std::string(kDamagedB)},
      {"A",
       {"A/b.txt", "A/c.txt"},
       fmt::format("2 fichiers de « A » non restaurés : {}. La copie des autres reste sur "
                   "Nimbrale : relancez la restauration pour eux",
                   kDamagedB)},
  };
  // Unlike a server error, a damaged copy does not stop the rest of the folder. With b.txt alone
  // damaged, c.txt and d.txt come back, so the second case gives the same message as the restore
  // of that single file. With c.txt damaged too, two files are left, and the message counts them
  // but explains only the first.
  for (const auto& restore : cases) {
    for (const char* name : restore.damaged) {
      server_.device().corrupt(fmt::format("Sauvegardes PC/Accueil/Docs/{}", name));
    }
    dir_.remove(fmt::format("Docs/{}", restore.rel));
    EXPECT_EQ(must_fail(ask(Request::Restore{id, restore.rel, {}})), restore.message);
    // Holds in the three cases: in the first the file was never removed, and in the others it
    // comes back despite the damaged files.
    EXPECT_EQ(dir_.read("Docs/A/d.txt"), "A/d.txt") << restore.rel;
  }
}

// Even a single file is held when it is all that the folder held.
TEST_F(RestoreInPlace, OneFileMissingFromAnEmptiedFolderIsCountedAsOne) {
  log_in();
  protect();
  // a.txt, which protect() wrote, is the only file of the folder.
  dir_.remove("Docs/a.txt");
  must(ask(Request::SyncNow{}));
  run_until([&] { return state().folders.at(0).state == FolderState::ConfirmDeletions; });
  EXPECT_EQ(state().folders.at(0).last_error,
            "1 fichier supprimé d'un coup : confirmation demandée avant de le retirer de Nimbrale");
}

// As from a window that still shows the removed folder.
TEST_F(FolderRequest, NothingOfARemovedFolderPassesToTheNextOne) {
  log_in();
  const FolderId id = protect();
  // The failed upload gives the folder a failure to show, which the next folder must not inherit.
  server_.inject({"PUT"}, Fault::status(507));
  write("Docs/b.txt", "de trop");
  must(ask(Request::SyncNow{}));
  run_until([&] { return state().folders.at(0).failure.has_value(); });

  must(ask(Request::RemoveFolder{id}));
  EXPECT_EQ(title(), "Aucun dossier protégé");
  dir_.mkdir("Photos");
  must(ask(Request::AddFolder{dir_.at("Photos")}));
  EXPECT_FALSE(state().folders.at(0).failure);

  // The new folder must not answer to the old identifier, or a window that was not refreshed would
  // remove it in place of the other.
  EXPECT_EQ(must_fail(ask(Request::RemoveFolder{id})), "ce dossier n'est plus protégé");
  EXPECT_EQ(must_fail(ask(Request::Trash{id})), "ce dossier n'est plus protégé");
  EXPECT_THAT(state().folders, SizeIs(1));
}

TEST_F(FolderRequest, EveryRequestForARemovedFolderSaysSo) {
  log_in();
  const FolderId id = protect();
  must(ask(Request::RemoveFolder{id}));
  // Another folder stays protected throughout, so that a request that fell back on whatever folder
  // is left would be noticed.
  const FolderId other = protect("Photos");
  backend_->stop_engine(std::chrono::minutes(1));
  server_.clear_requests();

  for (const Request& request : std::vector<Request>{
           Request::RemoveFolder{id},
           Request::ConfirmDeletions{id},
           Request::ForgetUnrestored{id, 1, 0},
           Request::ListRemote{id, ""},
           Request::Restore{id, "a.txt", {}},
           Request::Versions{id, "a.txt"},
           Request::RestoreVersion{id, "a.txt", "1", {}},
           Request::Trash{id},
           Request::Undelete{id, "a.txt.d1", "a.txt", {}},
       }) {
    EXPECT_EQ(must_fail(ask(request)), "ce dossier n'est plus protégé") << request.action.index();
  }
  // The identifier is checked before anything is asked of the server; with the engine stopped, no
  // pass can add requests of its own.
  EXPECT_THAT(server_.requests(), IsEmpty());
  ASSERT_THAT(state().folders, SizeIs(1));
  EXPECT_EQ(state().folders.at(0).id, other);
}

}  // namespace
}  // namespace nimbrale

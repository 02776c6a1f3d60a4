/*
 * Drives the whole backend the way a client does. A test sends requests with ask, lets the engine
 * work under run_until until the status title, the live state or the server's copy reaches the
 * expected value, and then checks the state, the local disk and what the server holds. Passes run
 * in the background, so a check made straight after SyncNow would come too early. Both routes must
 * give the same results, because the tests never look at which one is in use.
 */
#include <fmt/core.h>

#include "core/tests/support/backend_fixture.h"

// A user's days with the connector, once by direct calls and once through the local channel.
namespace nimbrale {
namespace {

using testing::Contains;
using testing::Each;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using testing::SizeIs;

class Journey : public BackendFixture, public testing::WithParamInterface<std::string> {
 protected:
  Journey() {
    // The channel is opened before the test body sends its first request, so no request of that
    // run goes the direct way.
    if (GetParam() == "Channel") open_channel();
    start_watchdog();
  }

  // Waits for both conditions: the title may still be the one from before the pass, and the copy
  // may arrive before the pass has ended.
  void change_and_sync(std::string_view rel, std::string_view content) {
    write(rel, content);
    must(ask(Request::SyncNow{}));
    run_until([&] { return copy_of(rel) == content && title() == kAllProtected; });
  }
};

// The parameter becomes the end of the test's name, so it may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(, Journey, testing::Values("Direct", "Channel"),
                         [](const auto& info) { return info.param; });

TEST_P(Journey, LogsInProtectsRestoresAndLogsOut) {
  EXPECT_EQ(title(), "Non connecté");
  const Json page = must(ask(Request::LoginStart{}));
  EXPECT_EQ(state().login_url, page.get<std::string>());
  grant_login();
  EXPECT_EQ(title(), "Aucun dossier protégé");
  EXPECT_EQ(state().account.value().display_name, "Camille Martin");
  EXPECT_THAT(log_.lines(), Contains("INFO nimbrale_core::backend: connecté en tant que "
                                     "camille@atelier.example"));

  write("Docs/devis/été.txt", "premier");
  EXPECT_EQ(must(ask(Request::AddFolder{dir_.at("Docs")})),
            Json({{"name", "Docs"}, {"local_path", dir_.at("Docs").bytes()}}));
  run_until_title(kAllProtected);
  EXPECT_EQ(copy_of("Docs/devis/été.txt"), "premier");
  change_and_sync("Docs/devis/été.txt", "second");
  // "second" has 6 bytes and replaces the 7 of "premier". The used space may follow later than the
  // title, hence a wait of its own.
  run_until([&] { return state().account.value().used == 6; });
  const FolderView card = state().folders.at(0);
  EXPECT_EQ(std::tuple(card.name, card.files, card.bytes), std::tuple("Docs", 1, 6));

  // The empty path asks for the whole folder, which lands under its own name inside the
  // destination.
  must(ask(Request::Restore{card.id, "", dir_.at("Retour")}));
  EXPECT_EQ(dir_.read("Retour/Docs/devis/été.txt"), "second");

  // Read before the logout, which empties this list and would make at(0) throw.
  const std::string password = server_.valid_passwords().at(0);
  EXPECT_THAT(json_text(must(ask(Request::State{}))), Not(HasSubstr(password)));
  EXPECT_THAT(dir_.read("data/account.dat"), Not(HasSubstr(password)));

  EXPECT_TRUE(must(ask(Request::Logout{})).is_null());
  EXPECT_THAT(server_.valid_passwords(), IsEmpty());
  EXPECT_EQ(title(), "Non connecté");
  EXPECT_EQ(state().live, Live());
  EXPECT_FALSE(dir_.exists("data/account.dat"));
  // Logging out forgets the folders on this PC but leaves the copies on the server.
  EXPECT_THAT(must(index().folders()), IsEmpty());
  EXPECT_EQ(copy_of("Docs/devis/été.txt"), "second");
  EXPECT_THAT(log_.lines(), Each(Not(HasSubstr(password))));
}

TEST_P(Journey, ReconnectsAfterThePasswordIsRevokedAndSendsOnlyWhatChanged) {
  log_in();
  const FolderId id = protect();
  server_.revoke_passwords();
  write("Docs/b.txt", "deux");
  must(ask(Request::SyncNow{}));
  // A refused password stops the engine instead of leading to retries, so the end of the run is
  // what to wait for.
  run_until([&] { return !state().live.running; });
  EXPECT_EQ(title(), "Reconnexion nécessaire");

  server_.clear_requests();
  must(ask(Request::Reconnect{}));
  grant_login();
  run_until([&] { return copy_of("Docs/b.txt") && title() == kAllProtected; });
  // The index outlives the reconnection: a.txt is known to be there already, and b.txt is the one
  // file sent.
  EXPECT_THAT(server_.requests({"PUT"}), SizeIs(1));
  EXPECT_THAT(must(ask(Request::ListRemote{id, ""})), SizeIs(2));
}

TEST_P(Journey, AnotherAccountStartsFromNothing) {
  server_.add_user({"paul@atelier.example", "paul", "Paul Petit"});
  log_in();
  protect();

  // Logs in over the first account without a logout; the folder protected for that account must
  // not show up for this one.
  log_in("paul@atelier.example");
  EXPECT_EQ(title(), "Aucun dossier protégé");
  EXPECT_EQ(state().account.value().display_name, "Paul Petit");
  const FolderId id = protect();
  EXPECT_EQ(copy_of("Docs/a.txt", "paul@atelier.example"), "un");

  // Put on the server behind the connector's back, so the listing of two can only come from the
  // server and not from the index.
  server_.device("paul@atelier.example").put("Sauvegardes PC/Accueil/Docs/sien.txt", "");
  EXPECT_THAT(must(ask(Request::ListRemote{id, ""})), SizeIs(2));
}

TEST_P(Journey, SitsOutAnOutageAndCatchesUpByItself) {
  log_in();
  protect();
  server_.go_offline();
  write("Docs/b.txt", "pendant la panne");
  must(ask(Request::SyncNow{}));
  run_until_title("Hors ligne");
  EXPECT_GT(state().live.retry_at, state().live.offline_since);

  // No SyncNow follows: the retry that was planned during the outage has to send the file.
  must(server_.go_online());
  run_until_title(kAllProtected);
  EXPECT_EQ(copy_of("Docs/b.txt"), "pendant la panne");
}

TEST_P(Journey, DeletesManyFilesOnlyOnceConfirmed) {
  log_in();
  for (int i = 0; i < 20; ++i) write(fmt::format("Docs/vieux/{}.txt", i), "x");
  const FolderId id = protect();
  dir_.remove("Docs/vieux");
  must(ask(Request::SyncNow{}));
  run_until_title("Confirmation demandée");
  EXPECT_TRUE(copy_of("Docs/vieux/0.txt"));

  const FolderView card = state().folders.at(0);
  EXPECT_EQ(card.pending_deletions, 20);
  // The confirmation carries the count and the revision of the card that was shown, tying it to
  // those 20 deletions.
  must(ask(Request::ConfirmDeletions{id, card.pending_deletions, card.held_revision}));
  run_until_title(kAllProtected);
  EXPECT_FALSE(copy_of("Docs/vieux/0.txt"));
}

TEST_P(Journey, BringsBackAVersionAndADeletedFile) {
  log_in();
  write("Docs/x/y/c.txt", "premier");
  const FolderId id = protect();
  change_and_sync("Docs/x/y/c.txt", "second");
  EXPECT_EQ(
      must(ask(Request::ListRemote{id, "x/y"})),
      Json::array(
          {{{"rel", "x/y/c.txt"},
            {"is_dir", false},
            {"size", 6},
            {"mtime", server_.device().stat("Sauvegardes PC/Accueil/Docs/x/y/c.txt")->mtime}}}));

  // The first version listed is the content before the last change: "premier", 7 bytes.
  const Json version = must(ask(Request::Versions{id, "x/y/c.txt"})).at(0);
  EXPECT_EQ(version.at("size"), 7);
  const platform::Path restored(
      must(ask(Request::RestoreVersion{id, "x/y/c.txt", version.at("id"), dir_.at("Retour")})));
  // The backend chooses the name of the restored file, so the test reads whatever name came back.
  EXPECT_EQ(dir_.read(fmt::format("Retour/{}", restored.file_name())), "premier");

  dir_.remove("Docs/x/y/c.txt");
  must(ask(Request::SyncNow{}));
  run_until([&] { return !copy_of("Docs/x/y/c.txt") && title() == kAllProtected; });
  const Json item = must(ask(Request::Trash{id})).at(0);
  EXPECT_EQ(must(ask(Request::Undelete{id, item.at("id"), item.at("rel"), {}})).at("open"),
            dir_.at("Docs/x/y").bytes());
  EXPECT_EQ(dir_.read("Docs/x/y/c.txt"), "second");
}

}  // namespace
}  // namespace nimbrale

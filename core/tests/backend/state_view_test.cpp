/*
 * Checks that the state is put together from the stored account and the index whenever it is asked
 * for, without a request to the server. The tests change the index through a handle of their own
 * and then ask again, so a stale answer would show.
 */
#include <fmt/core.h>

#include "base/src/settings.h"
#include "core/tests/support/backend_fixture.h"

namespace nimbrale {
namespace {

using testing::Contains;
using testing::IsEmpty;
using testing::SizeIs;
using testing::StartsWith;

class StateView : public BackendFixture {};

TEST_F(StateView, ShowsAStoredAccountWithoutAskingTheServer) {
  EXPECT_FALSE(state().account);
  // Asking for the state must not create any file while there is no account.
  EXPECT_THAT(dir_.snapshot("data"), IsEmpty());

  const Account account = store_account();
  const UiState shown = state();
  EXPECT_EQ(std::tuple(shown.version, shown.kind, shown.computer, shown.now),
            std::tuple(settings::kVersion, Kind::Serveur, "Accueil", TestClock::kStart));
  // Nothing has been learnt from the server yet, so the login also serves as the name to show.
  EXPECT_EQ(shown.account, (AccountInfo{account.login, account.login, 0, {}, {}}));
  EXPECT_THAT(server_.requests(), IsEmpty());
}

TEST_F(StateView, FollowsEachChangeOfTheIndexAndListsFiftyErrors) {
  store_account();
  Index other = index();
  EXPECT_THAT(state().folders, IsEmpty());
  // The card takes the last part of the remote path as its name, not that of the local folder.
  const FolderId id = must(other.insert_folder(dir_.at("Docs"), "Sauvegardes PC/Accueil/Docs (2)"));
  EXPECT_EQ(state().folders.at(0).name, "Docs (2)");

  // Recorded from 219 down to 100, 120 in all. The list is sorted by name, so its 50th entry is
  // 149 whatever the order of recording.
  for (int i = 219; i >= 100; --i) must(other.record_file_error(id, fmt::format("{}", i), "non"));
  must(other.finish_pass(id, FolderState::ConfirmDeletions, "attente", 25));
  const FolderView card = state().folders.at(0);
  EXPECT_EQ(card.error_count, 120);
  ASSERT_THAT(card.errors, SizeIs(50));
  EXPECT_EQ(card.errors.back().rel, "149");
  EXPECT_EQ(std::tuple(card.state, card.last_error, card.pending_deletions),
            std::tuple(FolderState::ConfirmDeletions, "attente", 25));
  EXPECT_EQ(state().folders.at(0), card);
}

TEST_F(StateView, TriesAgainAnIndexThatCouldNotBeOpened) {
  store_account();
  // A directory in the place of the database makes opening fail; the view then shows no folders
  // and logs the error.
  dir_.mkdir("data/state.db");
  EXPECT_EQ(title(), "Aucun dossier protégé");
  EXPECT_THAT(
      log_.lines(),
      Contains(StartsWith("ERROR nimbrale_core::backend: lecture de l'état impossible : ")));

  dir_.remove("data/state.db");
  // The same backend has to find the new index without a restart.
  must(index().insert_folder(dir_.at("Docs"), "Docs"));
  EXPECT_THAT(state().folders, SizeIs(1));
}

}  // namespace
}  // namespace nimbrale

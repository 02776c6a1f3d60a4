/*
 * Feeds a `Watch` one state after another and checks the notices, the Explorer entry and the tray.
 * The watch reacts to differences from what it saw earlier, so the order of the cycles within a
 * test matters and one watch normally lives through all of them. `cycle` isolates the effect of a
 * single state on one facility.
 */
#include "app/src/watch/watch.h"

#include <fmt/core.h>

#include "app/tests/support/shell_fixture.h"

namespace nimbrale {
namespace {

using enum FolderState;
using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::SizeIs;

FolderView folder(FolderId id, FolderState state, const std::string& name = "Devis") {
  return {.id = id, .name = name, .local_path = platform::Path("/d") / name, .state = state};
}

UiState connected(std::vector<FolderView> folders) {
  return {.connected = true, .folders = std::move(folders)};
}

class WatchTest : public ShellTest {
 protected:
  /// What one cycle does to the facility that `prefix` names.
  std::vector<std::string> cycle(const UiState& state, std::string_view prefix) {
    // Created at the first cycle, so a test can still choose the mode or a refusal beforehand.
    if (!watch_) watch_.emplace(shell_, desktop_, &desktop_);
    // Drops what construction and earlier cycles left, including lines that their prefix did not
    // select.
    desktop_.take();
    watch_->follow(state);
    return desktop_.take(prefix);
  }

  std::optional<Watch> watch_;
};

TEST_F(WatchTest, NoticesNameTheFolderAndThePlace) {
  for (const auto& [kind, word] :
       {std::pair{Kind::Poste, "ce PC"}, std::pair{Kind::Serveur, "ce serveur"}}) {
    shell_.app.kind = kind;
    // The second mode needs a fresh watch: to the old one the same state would be no transition,
    // and no notice would come.
    watch_.reset();
    // Seven folders and a lost login give only four notices: `Partial`, `Error`, `New` and `Ok`
    // give none.
    UiState state = connected({folder(1, RootMissing), folder(2, ConfirmDeletions, "Photos"),
                               folder(3, QuotaExceeded), folder(4, Partial), folder(5, Error),
                               folder(6, New), folder(7, Ok)});
    state.live.auth_lost = true;

    const std::string action = "notify Nimbrale : action nécessaire | ";
    const std::string place = word;
    EXPECT_THAT(
        cycle(state, "notify"),
        ElementsAre(
            fmt::format("{}« Devis » est introuvable sur {}. Rien n'a été supprimé sur Nimbrale.",
                        action, place),
            action + "De nombreux fichiers ont disparu de « Photos ». Rien n'a été "
                     "supprimé sur Nimbrale : ouvrez Nimbrale pour vérifier.",
            action + "Votre espace Nimbrale est plein : les nouveaux fichiers ne sont "
                     "plus protégés.",
            "notify Nimbrale : reconnexion nécessaire | Vos dossiers ne sont plus "
            "protégés tant que " +
                place + " n'est pas reconnecté."));
  }
}

TEST_F(WatchTest, NoticesComeOnTransitionsOnly) {
  const UiState missing = connected({folder(1, RootMissing)});
  const UiState lost{.live = {.auth_lost = true}};
  // Each state with the number of notices it must give. A folder's last state outlives a
  // disconnection: `missing` after `UiState{}` gives 0. Passing through `Error` ends it, so
  // `missing` then gives 1 again. Two folders that fill up together give one notice each. A lost
  // login differs: `UiState{}` ends it, so the last `lost` counts as new.
  const std::pair<UiState, std::size_t> steps[] = {
      {missing, 1},
      {missing, 0},
      {UiState{}, 0},
      {missing, 0},
      {connected({folder(1, Error)}), 0},
      {missing, 1},
      {connected({folder(1, QuotaExceeded), folder(2, QuotaExceeded)}), 2},
      {lost, 1},
      {lost, 0},
      {UiState{}, 0},
      {lost, 1},
  };
  // Taken by reference, because `&step - steps` gives the index only for an element of the array
  // itself, not for a copy.
  for (const auto& step : steps) {
    EXPECT_THAT(cycle(step.first, "notify"), SizeIs(step.second)) << "step " << &step - steps;
  }
}

TEST_F(WatchTest, ANoticeThatFailsIsLoggedAndNotTriedAgain) {
  desktop_.refuse("notify");
  cycle(connected({folder(1, RootMissing)}), "");
  // The empty prefix selects every facility, so the second cycle must do nothing at all, not
  // merely give no notice.
  EXPECT_THAT(cycle(connected({folder(1, RootMissing)}), ""), IsEmpty());
  EXPECT_THAT(log_.lines(), Contains("WARN nimbrale_connecteur: notification impossible : refusé"));
}

TEST_F(WatchTest, ExplorerEntryFollowsTheConnectionAndTheListOfFolders) {
  const auto removal = ElementsAre("explorer delete key", "explorer delete key",
                                   "explorer delete value", "explorer announce");
  // The first cycle without a connection removes the entry even though this watch has made none;
  // the second has nothing left to do.
  EXPECT_THAT(cycle({}, "explorer"), removal);
  EXPECT_THAT(cycle({}, "explorer"), IsEmpty());

  EXPECT_THAT(cycle(connected({}), "explorer set"), SizeIs(12));
  EXPECT_THAT(cycle(connected({folder(1, New)}), "explorer shortcut"),
              ElementsAre("explorer shortcut Devis.lnk"));
  // The folder went from `New` to `Ok`, but the list is the same, so the entry is left alone.
  EXPECT_THAT(cycle(connected({folder(1, Ok)}), "explorer"), IsEmpty());

  EXPECT_THAT(cycle({}, "explorer"), removal);
  EXPECT_THAT(cycle({}, "explorer"), IsEmpty());
  // The removal also made the watch forget the list: the folder it had before gets its shortcut
  // again.
  EXPECT_THAT(cycle(connected({folder(1, Ok)}), "explorer shortcut"), SizeIs(1));
}

// Only the logout command ends it: an account that cannot be read for a moment is no logout.
TEST_F(WatchTest, LeavesTheStartWithTheSessionAlone) {
  // Covers a start without a connection, then the connection coming and going.
  EXPECT_THAT(cycle({}, "autostart"), IsEmpty());
  EXPECT_THAT(cycle(connected({folder(1, Ok)}), "autostart"), IsEmpty());
  EXPECT_THAT(cycle({}, "autostart"), IsEmpty());
}

TEST_F(WatchTest, AnExplorerEntryThatFailsIsLoggedAndWaitsForTheNextChange) {
  desktop_.refuse("explorer shortcut");
  cycle(connected({folder(1, Ok)}), "");
  // The failed attempt counts as done for this list of folders, so an unchanged state does not
  // repeat it at each cycle.
  EXPECT_THAT(cycle(connected({folder(1, Ok)}), ""), IsEmpty());
  EXPECT_THAT(log_.lines(), Contains("WARN nimbrale_connecteur: Explorateur : refusé"));
}

TEST_F(WatchTest, LeavesTheExplorerAloneInServerMode) {
  shell_.app.kind = Kind::Serveur;
  // Not even the removal that a workstation makes at its first cycle without a connection.
  EXPECT_THAT(cycle({}, "explorer"), IsEmpty());
  EXPECT_THAT(cycle(connected({folder(1, Ok)}), "explorer"), IsEmpty());
}

TEST_F(WatchTest, TrayIsRefreshedWhenTheVerdictChanges) {
  // The second text ends up in the tooltip after "Nimbrale — "; the third, "a.txt", does not
  // appear there.
  const UiState busy{.overall = {"sync", "Copie en cours", "a.txt"}};
  EXPECT_THAT(cycle(busy, "tray"), ElementsAre("tray Nimbrale — Copie en cours"));
  EXPECT_THAT(cycle(busy, "tray"), IsEmpty());

  // Kept before the next cycle, which replaces it: going from "sync" to "ok" must change the image
  // as well as the tooltip.
  const std::string image = desktop_.tray_image.copy();
  EXPECT_THAT(cycle({.overall = {"ok", "Fini", ""}}, "tray"), ElementsAre("tray Nimbrale — Fini"));
  EXPECT_NE(desktop_.tray_image.copy(), image);
}

}  // namespace
}  // namespace nimbrale

/*
 * Checks the tray's menu, clicks and images, then what closing the window and logging in set off.
 * Each test drives the shell of `ShellTest` and compares the lines that the fake desktop noted. As
 * `take` empties that list, a comparison covers only what happened since the one before. The two
 * aliases name the same fixture and merely sort the tests into two suites.
 */
#include "app/src/tray.h"

#include "app/src/window_events.h"
#include "app/tests/support/shell_fixture.h"

namespace nimbrale {
namespace {

using platform::TrayMenuItem;
using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;

using Tray = ShellTest;
using WindowEvents = ShellTest;

// The same shell serves for both modes: the tray is built again after the mode changes, and the
// fake then holds the newer settings.
TEST_F(Tray, SaysWhatQuittingMeansInEachMode) {
  for (const auto& [kind, quit] :
       {std::pair{Kind::Poste, "Quitter (arrête la protection)"},
        std::pair{Kind::Serveur, "Fermer Nimbrale (la protection continue)"}}) {
    shell_.app.kind = kind;
    must(build_tray(shell_));
    EXPECT_EQ(desktop_.tray.tooltip, "Nimbrale");
    EXPECT_THAT(desktop_.tray.menu,
                ElementsAre(TrayMenuItem{"open", "Ouvrir Nimbrale"},
                            TrayMenuItem{"sync", "Synchroniser maintenant"},
                            TrayMenuItem{"web", "Voir mes fichiers sur Nimbrale"},
                            TrayMenuItem::separator(), TrayMenuItem{"quit", quit}));
  }
}

TEST_F(Tray, StaysUsableWhileTheServiceDoesNotAnswer) {
  must(build_tray(shell_));
  desktop_.take();
  // Stops `handle` between recording a request and replying. The lock goes at the end of the test
  // body, before the fixture's destructor joins the workers, so a worker still waiting for its
  // reply can finish.
  const auto backend_is_stuck = reply_.access();
  desktop_.tray.on_menu_item("sync");
  std::vector<Json> requests;
  // Each poll empties the recorded requests, so the first batch that is not empty must be kept for
  // the check below.
  ASSERT_TRUE(eventually([&] { return !(requests = take_requests()).empty(); }));
  EXPECT_EQ(requests.at(0)["cmd"], "sync_now");

  desktop_.tray.on_left_click();
  EXPECT_EQ(desktop_.take(), kWindowShown);
  desktop_.tray.on_menu_item("open");
  EXPECT_EQ(desktop_.take(), kWindowShown);
  desktop_.tray.on_menu_item("web");
  EXPECT_THAT(desktop_.take(), ElementsAre("open https://cloud.example"));
  desktop_.tray.on_menu_item("quit");
  EXPECT_THAT(desktop_.take(), ElementsAre("loop exit 0"));
  // The click and the other three items sent nothing to the backend, so they cannot depend on its
  // answer.
  EXPECT_THAT(take_requests(), IsEmpty());
}

TEST_F(Tray, HasAnImageForEachLevelAndStartsWithThatOfAnyOther) {
  must(build_tray(shell_));
  std::set<std::string> images;
  for (const char* level : {"ok", "sync", "warn", "off"}) {
    show_overall(desktop_, {.level = level});
    // In a PNG, 8 bytes of signature and 4 of chunk length come before "IHDR", hence offset 12; 4
    // bytes of type and 13 of header data make 17. The expected string needs its length spelled
    // out, as it would otherwise end at its first zero byte.
    const std::string png = desktop_.tray_image.copy();
    // 64 by 64 pixels, 8 bits a channel, RGBA, not interlaced.
    EXPECT_EQ(png.substr(12, 17), std::string("IHDR\0\0\0\x40\0\0\0\x40\x08\x06\0\0\0", 17));
    images.insert(png);
  }
  // A set drops duplicates, so four entries mean that no two levels share an image.
  EXPECT_EQ(images.size(), 4U);
  // "off" was shown last, so this compares its image with the one the tray was created with.
  EXPECT_EQ(desktop_.tray_image.copy(), desktop_.tray.png);
}

TEST_F(WindowEvents, ClosingHidesAndGivesTheHintOnceOnAConnectedWorkstation) {
  // One closing in the given mode and connection state. All the lines are returned, so an
  // unexpected notice would show too.
  const auto close = [&](Kind kind, bool connected) {
    shell_.app.kind = kind;
    answer_with_state({.connected = connected});
    on_close_request(shell_);
    return desktop_.take();
  };
  EXPECT_THAT(close(Kind::Serveur, true), ElementsAre("window hide"));
  // In server mode the window hides without the backend being asked for its state.
  EXPECT_THAT(take_requests(), IsEmpty());
  EXPECT_THAT(close(Kind::Poste, false), ElementsAre("window hide"));
  EXPECT_FALSE(temp_.exists("hint-tray"));

  EXPECT_THAT(close(Kind::Poste, true),
              ElementsAre("window hide",
                          "notify Nimbrale reste actif | Vos dossiers restent protégés en "
                          "arrière-plan. L'icône Nimbrale se trouve près de l'horloge."));
  // The hint leaves an empty file behind, and the next closing, in the same state, gives no hint.
  EXPECT_EQ(temp_.read("hint-tray"), "");
  EXPECT_THAT(close(Kind::Poste, true), ElementsAre("window hide"));
}

TEST_F(WindowEvents,
       ALoginSwitchesOnTheStartWithTheSessionUnlessAnotherCopyHasItAndShowsTheWindow) {
  // Each login replaces the refusal of the one before; no line starts with "rien", so that refuses
  // nothing. The window lines are checked and taken out first, which leaves those about the start
  // with the session.
  const auto log_in = [&](const char* refused) {
    desktop_.refuse(refused);
    desktop_on_change(shell_);
    EXPECT_EQ(desktop_.take("window"), kWindowShown);
    return desktop_.take();
  };
  // When the question itself fails, nothing more is tried. When switching on fails, the next login
  // tries again, and once that has worked the question alone is enough.
  EXPECT_THAT(log_in("autostart ?"), ElementsAre("autostart ?"));
  EXPECT_THAT(log_in("autostart on"),
              ElementsAre("autostart ?", "autostart other ?", "autostart on"));
  EXPECT_THAT(log_in("rien"), ElementsAre("autostart ?", "autostart other ?", "autostart on"));
  EXPECT_THAT(log_in("rien"), ElementsAre("autostart ?"));

  // A copy run once from a download leaves the start to the installed one.
  desktop_.starts_with_session = false;
  desktop_.another_copy_starts = true;
  EXPECT_THAT(log_in("rien"), ElementsAre("autostart ?", "autostart other ?"));
  // Two calls were refused above, yet this warning must appear exactly once.
  EXPECT_THAT(
      log_.lines(),
      Contains("WARN nimbrale_connecteur: démarrage automatique non activé : refusé").Times(1));
}

}  // namespace
}  // namespace nimbrale

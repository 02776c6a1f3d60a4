/*
 * Checks the folder dialog and the tray icon against the real Windows shell, inside the test's own
 * process. Scenarios act on the dialogs from a second thread while the test's thread turns the
 * loop.
 */
#include <windows.h>

#include <shellapi.h>

#include "platform/src/desktop/windows/window_names.h"
#include "platform/testing/desktop/windows/program_screen.h"
#include "platform/tests/desktop/desktop_fixture.h"

namespace nimbrale::platform::test {
namespace {

const ProgramScreen kScreen(GetCurrentProcessId());

TEST_F(DesktopTest, FolderDialogAnswersWhileTheLoopGoesOnAndEndsWithIt) {
  run_during([&] {
    start_picking("Choisir…");
    temp_.mkdir("Été");
    kScreen.answer_dialog("Choisir…", temp_.at("Été"));
    EXPECT_EQ(picked(), temp_.at("Été"));

    start_picking("Annulé");
    kScreen.cancel_dialog("Annulé");
    EXPECT_EQ(picked(), std::nullopt);

    start_picking("Oublié");
    // The dialog must be open before the scenario ends, so that the end of the loop is what closes
    // it.
    kScreen.await_dialog("Oublié");
  });
  EXPECT_EQ(picked(), std::nullopt);
}

// A notification succeeds exactly while the taskbar holds the icon.
TEST_F(DesktopTest, TrayIconComesBackWithTheTaskbarAndLeavesWithTheLoop) {
  const auto notify = [&] { return desktop_->notifier().notify("Titre", std::string(400, 'x')); };
  // Without a tray there is no icon yet to notify from.
  EXPECT_FALSE(notify());
  must(desktop_->create_tray(plain_tray()));
  NOTIFYICONDATAW icon{.cbSize = sizeof icon, .uID = kTrayIconId};
  // The shell knows an icon by its window and number. The callback stores each window and stops at
  // the tray's class, which leaves that window in icon.hWnd.
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM found) -> BOOL {
        *reinterpret_cast<HWND*>(found) = window;
        wchar_t name[64]{};
        GetClassNameW(window, name, std::size(name));
        return std::wstring_view(name) != kTrayWindowClass;
      },
      reinterpret_cast<LPARAM>(&icon.hWnd));

  run_during([&] {
    ASSERT_TRUE(eventually([&] { return notify().has_value(); }));
    // Taking the icon away and then broadcasting `TaskbarCreated`, as the shell does for a new
    // taskbar, imitates a restart of Explorer.
    ASSERT_TRUE(Shell_NotifyIconW(NIM_DELETE, &icon));
    EXPECT_FALSE(notify());
    PostMessageW(HWND_BROADCAST, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
    EXPECT_TRUE(eventually([&] { return notify().has_value(); }));
  });
  // Deleting fails when the icon is already gone, which shows that the end of the loop removed it.
  EXPECT_FALSE(Shell_NotifyIconW(NIM_DELETE, &icon));
}

}  // namespace
}  // namespace nimbrale::platform::test

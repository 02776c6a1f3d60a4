/*
 * Watches and operates the windows of another process through Win32 calls. Each call finds its
 * window anew by class and process, so no handle is kept between calls. Plain questions search
 * once, while actions go through await_window(), which polls and throws when nothing comes.
 * Clicks, closing and minimizing are posted, so they return before the program has acted on them.
 */
#include "platform/testing/desktop/windows/program_screen.h"

#include <windows.h>

#include <array>
#include <cstdlib>
#include <stdexcept>

#include "platform/src/desktop/windows/window_names.h"
#include "platform/src/system/windows/wide.h"
#include "tests/support/expect.h"

namespace nimbrale::platform::test {
namespace {

constexpr wchar_t kMenuClass[] = L"#32768";
constexpr wchar_t kDialogClass[] = L"#32770";
constexpr int kMessageBoxText = 0xFFFF;

// Other processes can have windows of the same class, so the search goes on after each stranger's.
// It ends with null when there are no more; a null title matches any title.
HWND find_window(DWORD process_id, const wchar_t* class_name, const wchar_t* title = nullptr) {
  HWND window = nullptr;
  while ((window = FindWindowExW(nullptr, window, class_name, title)) != nullptr) {
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == process_id) break;
  }
  return window;
}

enum class Shown { Maybe, Yes };

// A window exists before it is shown. `Maybe` accepts it hidden, `Yes` waits until it is visible
// too.
HWND await_window(DWORD process_id, const wchar_t* class_name, Shown shown = Shown::Maybe,
                  const wchar_t* title = nullptr) {
  HWND window = nullptr;
  const bool came = eventually([&] {
    window = find_window(process_id, class_name, title);
    return window != nullptr && (shown == Shown::Maybe || IsWindowVisible(window));
  });
  if (!came) throw std::runtime_error("no window of the class " + from_wide(class_name));
  return window;
}

HWND await_titled_dialog(DWORD process_id, const std::string& title) {
  return await_window(process_id, kDialogClass, Shown::Yes, to_wide(title).c_str());
}

// GetWindowTextW cannot fetch the text of a control in another process, but this message can. Text
// beyond 2047 characters is cut off.
std::string text_of(HWND window) {
  std::array<wchar_t, 2048> text{};
  SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
  return from_wide(text.data());
}

// As the taskbar does it.
void release_button_on_tray(DWORD process_id, UINT mouse_message) {
  // The icon's ID goes in wParam and the mouse message in lParam, as a notification icon's
  // callback gets them.
  PostMessageW(await_window(process_id, kTrayWindowClass), kTrayMessage, kTrayIconId,
               mouse_message);
}

}  // namespace

bool ProgramScreen::has_window() const {
  return find_window(process_id_, kMainWindowClass) != nullptr;
}

// A missing window gives a null handle, for which the answer is false.
bool ProgramScreen::is_window_visible() const {
  return IsWindowVisible(find_window(process_id_, kMainWindowClass));
}

bool ProgramScreen::is_window_minimized() const {
  return IsIconic(find_window(process_id_, kMainWindowClass));
}

std::string ProgramScreen::window_title() const {
  return text_of(await_window(process_id_, kMainWindowClass));
}

// Compares sums of opposite edges, which are twice the centre, so nothing is rounded. The slack of
// 1 is for odd differences: in an area from 0 to 1920, a frame from 559 to 1360 gives 1919 and
// passes. The work area leaves out the taskbar.
bool ProgramScreen::is_window_centred() const {
  RECT frame{};
  RECT area{};
  GetWindowRect(await_window(process_id_, kMainWindowClass), &frame);
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  return std::abs(frame.left + frame.right - area.left - area.right) <= 1 &&
         std::abs(frame.top + frame.bottom - area.top - area.bottom) <= 1;
}

void ProgramScreen::close_window() const {
  PostMessageW(await_window(process_id_, kMainWindowClass), WM_SYSCOMMAND, SC_CLOSE, 0);
}

void ProgramScreen::minimize_window() const {
  PostMessageW(await_window(process_id_, kMainWindowClass), WM_SYSCOMMAND, SC_MINIMIZE, 0);
}

void ProgramScreen::resize_window(WindowSize frame) const {
  SetWindowPos(await_window(process_id_, kMainWindowClass), nullptr, 0, 0, frame.width,
               frame.height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void ProgramScreen::click_tray_icon() const { release_button_on_tray(process_id_, WM_LBUTTONUP); }

// With the keyboard, since a menu's entries cannot be read from another process under Wine.
void ProgramScreen::choose_tray_entry(int position) const {
  release_button_on_tray(process_id_, WM_RBUTTONUP);
  const HWND menu = await_window(process_id_, kMenuClass, Shown::Yes);
  // Nothing is selected when the menu opens, so entry 0 takes one key press and entry 2 takes
  // three.
  for (int step = 0; step <= position; ++step) PostMessageW(menu, WM_KEYDOWN, VK_DOWN, 0);
  PostMessageW(menu, WM_KEYDOWN, VK_RETURN, 0);
  // Waiting here keeps a following call from finding this menu while it is still closing.
  if (!eventually([&] { return !IsWindowVisible(menu); })) {
    throw std::runtime_error("the tray's menu stays open");
  }
}

std::string ProgramScreen::dismiss_message_box() const {
  const HWND box = await_window(process_id_, kDialogClass, Shown::Yes);
  // The text has to be read first, as it goes away with the box.
  std::string text = text_of(GetDlgItem(box, kMessageBoxText));
  PostMessageW(box, WM_CLOSE, 0, 0);
  return text;
}

void ProgramScreen::await_dialog(const std::string& title) const {
  await_titled_dialog(process_id_, title);
}

void ProgramScreen::answer_dialog(const std::string& title, const Path& folder) const {
  const HWND dialog = await_titled_dialog(process_id_, title);
  // Sent, not posted: the call returns once the text is set, so the buffer lives long enough and
  // the OK below finds the folder filled in.
  SendMessageW(FindWindowExW(dialog, nullptr, L"Edit", nullptr), WM_SETTEXT, 0,
               reinterpret_cast<LPARAM>(to_wide(folder.bytes()).c_str()));
  PostMessageW(dialog, WM_COMMAND, IDOK, 0);
}

void ProgramScreen::cancel_dialog(const std::string& title) const {
  PostMessageW(await_titled_dialog(process_id_, title), WM_COMMAND, IDCANCEL, 0);
}

}  // namespace nimbrale::platform::test

#include "platform/src/desktop/windows/tray_icon.h"

#include <shellapi.h>

#include <functional>
#include <memory>
#include <span>
#include <type_traits>
#include <utility>

#include "platform/src/desktop/windows/window_names.h"
#include "platform/src/system/windows/wide.h"

namespace nimbrale::platform {
namespace {

constexpr UINT_PTR kRetryTimer = 1;
constexpr UINT kRetryDelayMs = 2000;

using Menu = std::unique_ptr<std::remove_pointer_t<HMENU>, decltype(&DestroyMenu)>;

NOTIFYICONDATAW icon_record(HWND owner, UINT fields) {
  return {.cbSize = sizeof(NOTIFYICONDATAW), .hWnd = owner, .uID = kTrayIconId, .uFlags = fields};
}

// A text that does not fit ends with an ellipsis, and never in the middle of a character.
void fill(std::span<wchar_t> field, std::string_view text) {
  std::wstring wide = to_wide(text);
  if (wide.size() >= field.size()) {
    wide.resize(field.size() - 2);
    if (IS_HIGH_SURROGATE(wide.back())) wide.pop_back();
    wide += L'\u2026';
  }
  field[wide.copy(field.data(), wide.size())] = L'\0';
}

// An entry's command is its position plus one, since zero stands for "no choice".
Menu make_menu(const std::vector<TrayMenuItem>& items) {
  Menu menu(CreatePopupMenu(), DestroyMenu);
  UINT_PTR command = 0;
  for (const TrayMenuItem& item : items) {
    AppendMenuW(menu.get(), item.is_separator() ? MF_SEPARATOR : MF_STRING, ++command,
                to_wide(item.text).c_str());
  }
  return menu;
}

}  // namespace

SystemResult<void> TrayIcon::open(TraySettings settings) {
  settings_ = std::move(settings);
  image_ = TRY(decode_icon(settings_.png));
  // A top-level window, though never shown: a message-only one would miss the taskbar's broadcast.
  TRY(window_.create({.class_name = kTrayWindowClass}, L"",
                     std::bind_front(&TrayIcon::handle, this)));
  // An elevated program hears nothing from the unelevated taskbar unless it asks to.
  for (const UINT message : {taskbar_created_, kTrayMessage}) {
    ChangeWindowMessageFilterEx(window_.handle(), message, MSGFLT_ALLOW, nullptr);
  }
  publish();
  owner_ = window_.handle();
  return {};
}

void TrayIcon::close() {
  if (const HWND owner = owner_.exchange(nullptr)) {
    NOTIFYICONDATAW record = icon_record(owner, 0);
    Shell_NotifyIconW(NIM_DELETE, &record);
  }
  window_.destroy();
}

SystemResult<void> TrayIcon::set_image(std::string_view png) {
  const Icon image = TRY(decode_icon(png));
  loop_.post([this, image] {
    image_ = image;
    publish();
  });
  return {};
}

void TrayIcon::set_tooltip(std::string tooltip) {
  loop_.post([this, tooltip = std::move(tooltip)] {
    settings_.tooltip = tooltip;
    publish();
  });
}

SystemResult<void> TrayIcon::notify(std::string_view title, std::string_view body) {
  NOTIFYICONDATAW record = icon_record(owner_, NIF_INFO);
  fill(record.szInfoTitle, title);
  fill(record.szInfo, body);
  // The call sets no error code.
  if (record.hWnd == nullptr || !Shell_NotifyIconW(NIM_MODIFY, &record)) {
    return fail(SystemError{.message = "la zone de notification n'est pas disponible"});
  }
  return {};
}

std::optional<LRESULT> TrayIcon::handle(UINT message, WPARAM /*wparam*/, LPARAM lparam) {
  if (message == taskbar_created_ || message == WM_TIMER) {
    publish();
  } else if (message == kTrayMessage) {
    if (lparam == WM_LBUTTONUP) loop_.post(settings_.on_left_click);
    if (lparam == WM_RBUTTONUP) show_menu();
  } else if (message != WM_CLOSE) {  // Left to the system, it would destroy the icon for good.
    return std::nullopt;
  }
  return 0;
}

// Whether the taskbar knows the icon cannot be told beforehand: it may have been restarted, and it
// also announces itself when the display's scale changes. While the session opens it may be too
// busy to answer at all.
void TrayIcon::publish() {
  NOTIFYICONDATAW record = icon_record(window_.handle(), NIF_MESSAGE | NIF_ICON | NIF_TIP);
  record.uCallbackMessage = kTrayMessage;
  record.hIcon = image_.get();
  fill(record.szTip, settings_.tooltip);
  if (Shell_NotifyIconW(NIM_MODIFY, &record) || Shell_NotifyIconW(NIM_ADD, &record)) {
    KillTimer(window_.handle(), kRetryTimer);
  } else {
    SetTimer(window_.handle(), kRetryTimer, kRetryDelayMs, nullptr);
  }
}

void TrayIcon::show_menu() {
  const HWND owner = window_.handle();
  const Menu menu = make_menu(settings_.menu);
  POINT pointer{};
  GetCursorPos(&pointer);

  // Without the foreground the menu stays open after a click elsewhere; without the null message
  // it closes at once the second time.
  SetForegroundWindow(owner);
  const int command = TrackPopupMenuEx(menu.get(), TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON,
                                       pointer.x, pointer.y, owner, nullptr);
  PostMessageW(owner, WM_NULL, 0, 0);

  if (command == 0) return;
  loop_.post([this, command] { settings_.on_menu_item(settings_.menu[command - 1].id); });
}

}  // namespace nimbrale::platform

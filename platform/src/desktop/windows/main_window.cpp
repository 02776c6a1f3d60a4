#include "platform/src/desktop/windows/main_window.h"

#include <algorithm>
#include <utility>

#include "base/src/log.h"
#include "platform/src/desktop/windows/window_names.h"
#include "platform/src/system/windows/wide.h"

namespace nimbrale::platform {
namespace {

constexpr log::Target kLog{"nimbrale_connecteur::window"};
constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;

int dpi_of(HWND window) { return static_cast<int>(GetDpiForWindow(window)); }

RECT work_area_of(HWND window) {
  MONITORINFO monitor{.cbSize = sizeof monitor};
  GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &monitor);
  return monitor.rcWork;
}

}  // namespace

WindowResult<void> MainWindow::open(WindowSettings settings) {
  minimum_size_ = settings.minimum_size;
  on_close_request_ = std::move(settings.on_close_request);
  const auto created =
      window_.create({.class_name = kMainWindowClass, .style = kStyle}, to_wide(settings.title),
                     std::bind_front(&MainWindow::handle, this));
  if (!created) return fail(WindowError{.cause = created.error()});

  web_view_ = std::make_shared<WebView>(loop_, window_.handle(), std::move(settings.page));
  load_icons();
  place(settings.size, settings.centred);
  TRY(web_view_->start(settings.web_data_folder));
  if (settings.visible) show();
  return {};
}

// The web view goes first, while it still has a parent.
void MainWindow::close() {
  web_view_.reset();
  window_.destroy();
}

void MainWindow::unminimize() {
  loop_.post([this] {
    if (IsIconic(window_.handle())) ShowWindow(window_.handle(), SW_RESTORE);
  });
}

void MainWindow::show() {
  loop_.post([this] { ShowWindow(window_.handle(), SW_SHOW); });
}

void MainWindow::focus() {
  loop_.post([this] {
    if (IsWindowVisible(window_.handle())) SetForegroundWindow(window_.handle());
  });
}

void MainWindow::hide() {
  loop_.post([this] { ShowWindow(window_.handle(), SW_HIDE); });
}

void MainWindow::post_message(std::string text) {
  loop_.post([this, text = std::move(text)] { web_view_->post_message(text); });
}

std::optional<LRESULT> MainWindow::handle(UINT message, WPARAM /*wparam*/, LPARAM lparam) {
  // Closing the web view moves the focus, which sends messages here.
  if (!web_view_) return std::nullopt;
  switch (message) {
    case WM_CLOSE:
      loop_.post(on_close_request_);
      return 0;
    case WM_SETFOCUS:
      web_view_->take_focus();
      return 0;
    case WM_WINDOWPOSCHANGED:
      on_position_changed();
      return std::nullopt;
    case WM_GETMINMAXINFO:
      reinterpret_cast<MINMAXINFO*>(lparam)->ptMinTrackSize = frame_size(minimum_size_);
      return 0;
    case WM_DPICHANGED:
      move_to(*reinterpret_cast<const RECT*>(lparam));
      load_icons();
      return 0;
    default:
      return std::nullopt;
  }
}

// On a small or much enlarged screen the window shrinks, and its title bar stays within reach.
void MainWindow::place(WindowSize content, bool centred) {
  const RECT area = work_area_of(window_.handle());
  const POINT wanted = frame_size(content);
  const LONG spare_width = std::max(0L, area.right - area.left - wanted.x);
  const LONG spare_height = std::max(0L, area.bottom - area.top - wanted.y);
  RECT frame{area.left, area.top, area.right - spare_width, area.bottom - spare_height};
  if (centred) OffsetRect(&frame, spare_width / 2, spare_height / 2);
  move_to(frame);
}

void MainWindow::move_to(const RECT& frame) {
  SetWindowPos(window_.handle(), nullptr, frame.left, frame.top, frame.right - frame.left,
               frame.bottom - frame.top, SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

// One message tells of moving, sizing, minimising, showing and hiding.
void MainWindow::on_position_changed() {
  const HWND window = window_.handle();
  if (RECT area{}; !IsIconic(window) && GetClientRect(window, &area)) {
    size_.exchange({.width = MulDiv(area.right, USER_DEFAULT_SCREEN_DPI, dpi_of(window)),
                    .height = MulDiv(area.bottom, USER_DEFAULT_SCREEN_DPI, dpi_of(window))});
  }
  web_view_->follow_parent();
}

void MainWindow::load_icons() {
  load_icon(ICON_BIG, SM_CXICON, large_icon_);
  load_icon(ICON_SMALL, SM_CXSMICON, small_icon_);
}

void MainWindow::load_icon(WPARAM role, int metric, Icon& kept) {
  auto icon = load_program_icon(GetSystemMetricsForDpi(metric, dpi_of(window_.handle())));
  if (!icon) return kLog.warn("icône de la fenêtre non chargée : {}", icon.error().text());
  SendMessageW(window_.handle(), WM_SETICON, role, reinterpret_cast<LPARAM>(icon->get()));
  kept = std::move(*icon);
}

POINT MainWindow::frame_size(WindowSize content) const {
  const int dpi = dpi_of(window_.handle());
  RECT frame{0, 0, MulDiv(content.width, dpi, USER_DEFAULT_SCREEN_DPI),
             MulDiv(content.height, dpi, USER_DEFAULT_SCREEN_DPI)};
  AdjustWindowRectExForDpi(&frame, kStyle, FALSE, 0, dpi);
  return {frame.right - frame.left, frame.bottom - frame.top};
}

}  // namespace nimbrale::platform

#pragma once

#include <atomic>
#include <optional>
#include <string>
#include <string_view>

#include "platform/src/desktop/event_loop.h"
#include "platform/src/desktop/notifier.h"
#include "platform/src/desktop/tray.h"
#include "platform/src/desktop/windows/icon.h"
#include "platform/src/desktop/windows/native_window.h"

namespace nimbrale::platform {

/// The icon in the notification area. Notifications are its balloons, which Windows shows like any
/// other notification and which, unlike those, need no installed identity.
class TrayIcon final : public Tray, public Notifier {
 public:
  explicit TrayIcon(EventLoop& loop) : loop_(loop) {}
  ~TrayIcon() override { close(); }

  /// On the loop thread; `close` only once the loop runs no more tasks.
  SystemResult<void> open(TraySettings settings);
  void close();

  SystemResult<void> set_image(std::string_view png) override;
  void set_tooltip(std::string tooltip) override;
  SystemResult<void> notify(std::string_view title, std::string_view body) override;

 private:
  std::optional<LRESULT> handle(UINT message, WPARAM wparam, LPARAM lparam);
  void publish();
  void show_menu();

  EventLoop& loop_;
  TraySettings settings_;
  Icon image_;
  UINT taskbar_created_ = RegisterWindowMessageW(L"TaskbarCreated");
  NativeWindow window_;

  /// The handle of `window_`, for the threads that notify.
  std::atomic<HWND> owner_ = nullptr;
};

}  // namespace nimbrale::platform

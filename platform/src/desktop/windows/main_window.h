#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/src/guarded.h"
#include "platform/src/desktop/task_loop.h"
#include "platform/src/desktop/window.h"
#include "platform/src/desktop/window_error.h"
#include "platform/src/desktop/windows/icon.h"
#include "platform/src/desktop/windows/native_window.h"
#include "platform/src/desktop/windows/web_view.h"

namespace nimbrale::platform {

class MainWindow final : public Window {
 public:
  explicit MainWindow(TaskLoop& loop) : loop_(loop) {}
  ~MainWindow() override { close(); }

  /// On the loop thread; `close` only once the loop runs no more tasks.
  WindowResult<void> open(WindowSettings settings);
  void close();

  void unminimize() override;
  void show() override;
  void focus() override;
  void hide() override;
  [[nodiscard]] WindowSize size() const override { return size_.copy(); }
  void post_message(std::string text) override;

 private:
  std::optional<LRESULT> handle(UINT message, WPARAM wparam, LPARAM lparam);
  void place(WindowSize content, bool centred);
  void move_to(const RECT& frame);
  void on_position_changed();
  void load_icons();
  void load_icon(WPARAM role, int metric, Icon& kept);

  /// In the pixels of the window's present monitor.
  [[nodiscard]] POINT frame_size(WindowSize content) const;

  TaskLoop& loop_;
  WindowSize minimum_size_;
  std::function<void()> on_close_request_;
  Guarded<WindowSize> size_;
  Icon large_icon_;
  Icon small_icon_;
  NativeWindow window_;
  std::shared_ptr<WebView> web_view_;
};

}  // namespace nimbrale::platform

/*
 * Declares the GTK window that holds the page. Its posted tasks and signal handlers point back to
 * the object, so it must stay in place until the loop has stopped running tasks.
 */
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>

#include "base/src/guarded.h"
#include "platform/src/desktop/event_loop.h"
#include "platform/src/desktop/linux/web_view.h"
#include "platform/src/desktop/window.h"

namespace nimbrale::platform {

class MainWindow final : public Window {
 public:
  MainWindow(EventLoop& loop, WindowSettings settings);
  ~MainWindow() override { close(); }

  void unminimize() override;
  void show() override;
  void focus() override;
  void hide() override;
  [[nodiscard]] WindowSize size() const override { return size_.copy(); }
  void post_message(std::string text) override;

  /// On the loop thread, once the loop runs no more tasks.
  void close();

 private:
  // Needs a widget, so it is not for use after `close`.
  [[nodiscard]] GtkWindow* window() const { return GTK_WINDOW(widget_); }
  void connect_events();

  EventLoop& loop_;
  std::function<void()> on_close_request_;
  // Written on the loop thread and guarded, so that `size` can copy it from another.
  Guarded<WindowSize> size_;
  WebView web_view_;
  GtkWidget* widget_;
};

}  // namespace nimbrale::platform

/*
 * Holds the top-level GTK window around the web view. Requests to change it are posted to the
 * loop, so they take effect in the order they were made and not before the loop runs. GTK's
 * signals go the other way: a close request becomes a task, and a new size is stored for `size` to
 * read.
 */
#include "platform/src/desktop/linux/main_window.h"

#include <utility>

#include "platform/src/desktop/linux/glib_helpers.h"

namespace nimbrale::platform {

MainWindow::MainWindow(EventLoop& loop, WindowSettings settings)
    : loop_(loop),
      on_close_request_(std::move(settings.on_close_request)),
      size_(settings.size),
      web_view_(loop, std::move(settings.page), settings.web_data_folder),
      widget_(gtk_window_new(GTK_WINDOW_TOPLEVEL)) {
  gtk_window_set_title(window(), settings.title.c_str());
  gtk_window_set_default_size(window(), settings.size.width, settings.size.height);
  if (settings.centred) gtk_window_set_position(window(), GTK_WIN_POS_CENTER);

  GtkWidget* content = web_view_.widget();
  // The minimum is set on the content, so it applies to the page's area and not to the window's
  // frame.
  gtk_widget_set_size_request(content, settings.minimum_size.width, settings.minimum_size.height);
  gtk_container_add(GTK_CONTAINER(widget_), content);
  gtk_widget_show(content);

  connect_events();
  if (settings.visible) show();
}

void MainWindow::unminimize() {
  loop_.post([this] { gtk_window_deiconify(window()); });
}

void MainWindow::show() {
  loop_.post([this] { gtk_widget_show(widget_); });
}

void MainWindow::focus() {
  loop_.post([this] {
    // `gtk_window_present` would also show a hidden window, so a hidden one is left alone.
    if (gtk_widget_get_visible(widget_)) gtk_window_present(window());
  });
}

void MainWindow::hide() {
  loop_.post([this] { gtk_widget_hide(widget_); });
}

void MainWindow::post_message(std::string text) {
  loop_.post([this, text = std::move(text)] { web_view_.post_message(text); });
}

void MainWindow::close() {
  if (widget_ == nullptr) return;
  // The pointer is cleared, so the destructor's call after an earlier `close` does nothing.
  gtk_widget_destroy(std::exchange(widget_, nullptr));
  // The loop no longer turns to send GTK's requests, so they are flushed here for the window to
  // vanish.
  gdk_display_flush(gdk_display_get_default());
}

void MainWindow::connect_events() {
  connect(widget_, "delete-event", this, [](GtkWidget*, GdkEvent*, MainWindow* self) -> gboolean {
    self->loop_.post(self->on_close_request_);
    // TRUE keeps GTK from destroying the window: whether it closes is up to the callback.
    return TRUE;
  });
  connect(web_view_.widget(), "size-allocate", this,
          [](GtkWidget*, GdkRectangle* area, MainWindow* self) {
            // This is the page's area, which replaces the size asked for in the settings.
            self->size_.exchange({.width = area->width, .height = area->height});
          });
}

}  // namespace nimbrale::platform

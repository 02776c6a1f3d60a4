#pragma once

#include <gtk/gtk.h>

#include <string>
#include <string_view>

#include "platform/src/desktop/event_loop.h"
#include "platform/src/desktop/linux/glib_helpers.h"
#include "platform/src/desktop/tray.h"

namespace nimbrale::platform {

class TrayIcon final : public Tray {
 public:
  /// The icon has no image until `set_image`.
  TrayIcon(EventLoop& loop, TraySettings settings);
  ~TrayIcon() override { gtk_widget_destroy(menu_); }

  SystemResult<void> set_image(std::string_view png) override;
  void set_tooltip(std::string tooltip) override;

  /// On the loop thread, once the loop runs no more tasks.
  void close() { icon_.reset(); }

 private:
  GtkWidget* make_menu_item(const TrayMenuItem& item);

  EventLoop& loop_;
  TraySettings settings_;
  GObjectPtr<GtkStatusIcon> icon_;
  GtkWidget* menu_;
};

}  // namespace nimbrale::platform

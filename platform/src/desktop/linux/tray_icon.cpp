/*
 * Shows a status icon with a menu built once from the settings. Clicks on the icon and on menu
 * items are posted to the loop, so the program's callbacks run as tasks after GTK's signal has
 * returned. Changes to the image and tooltip are posted too, and may thus come from another
 * thread.
 */
#include "platform/src/desktop/linux/tray_icon.h"

#include <memory>
#include <utility>

// GtkStatusIcon is deprecated, yet it is the only tray icon that GTK 3 has.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS

namespace nimbrale::platform {

TrayIcon::TrayIcon(EventLoop& loop, TraySettings settings)
    : loop_(loop),
      settings_(std::move(settings)),
      icon_(gtk_status_icon_new()),
      menu_(gtk_menu_new()) {
  gtk_status_icon_set_tooltip_text(icon_.get(), settings_.tooltip.c_str());
  for (const TrayMenuItem& item : settings_.menu) {
    gtk_menu_shell_append(GTK_MENU_SHELL(menu_), make_menu_item(item));
  }
  gtk_widget_show_all(menu_);

  connect(icon_.get(), "activate", this,
          [](GtkStatusIcon*, TrayIcon* self) { self->loop_.post(self->settings_.on_left_click); });
  // The menu opens directly in the handler, since without an event of its own GTK takes the
  // pointer's place from the current one.
  connect(icon_.get(), "popup-menu", menu_, [](GtkStatusIcon*, guint, guint, GtkMenu* menu) {
    gtk_menu_popup_at_pointer(menu, nullptr);
  });
}

SystemResult<void> TrayIcon::set_image(std::string_view png) {
  // The stream only borrows the bytes. That is enough, as decoding ends before this method
  // returns.
  g_autoptr(GInputStream) stream =
      g_memory_input_stream_new_from_data(png.data(), static_cast<gssize>(png.size()), nullptr);
  g_autoptr(GError) error = nullptr;
  GdkPixbuf* decoded = gdk_pixbuf_new_from_stream(stream, nullptr, &error);
  if (decoded == nullptr) return glib_failure(error);

  // A bad picture has been reported by now; only the display waits for the loop. The shared
  // pointer makes the task copyable, as `std::function` requires, and frees the image even if the
  // task is dropped.
  loop_.post([this, image = std::shared_ptr<GdkPixbuf>(decoded, GObjectRelease())] {
    gtk_status_icon_set_from_pixbuf(icon_.get(), image.get());
  });
  return {};
}

void TrayIcon::set_tooltip(std::string tooltip) {
  loop_.post([this, tooltip = std::move(tooltip)] {
    gtk_status_icon_set_tooltip_text(icon_.get(), tooltip.c_str());
  });
}

GtkWidget* TrayIcon::make_menu_item(const TrayMenuItem& item) {
  if (item.is_separator()) return gtk_separator_menu_item_new();
  GtkWidget* entry = gtk_menu_item_new_with_label(item.text.c_str());
  // The widget's name carries the item's id to the click handler below.
  gtk_widget_set_name(entry, item.id.c_str());
  connect(entry, "activate", this, [](GtkWidget* chosen, TrayIcon* self) {
    // The id is copied into the task, which then does not depend on the menu item.
    self->loop_.post([self, id = std::string(gtk_widget_get_name(chosen))] {
      self->settings_.on_menu_item(id);
    });
  });
  return entry;
}

}  // namespace nimbrale::platform

G_GNUC_END_IGNORE_DEPRECATIONS

/*
 * Joins the GTK parts into one desktop around a single loop. `open_desktop` starts GTK before it
 * builds the object; the window and the tray are then created, and `run` turns the loop until it
 * ends and only then closes both. A launch of a second instance arrives over the session bus and
 * reaches the program's callback as a task of the loop.
 */
#include "platform/src/desktop/desktop.h"

#include <gtk/gtk.h>

#include <optional>
#include <string>
#include <utility>

#include "platform/src/desktop/linux/bus_notifier.h"
#include "platform/src/desktop/linux/glib_helpers.h"
#include "platform/src/desktop/linux/glib_loop.h"
#include "platform/src/desktop/linux/main_window.h"
#include "platform/src/desktop/linux/tray_icon.h"
#include "platform/src/desktop/loop_folder_dialog.h"

namespace nimbrale::platform {
namespace {

class GtkDesktop final : public Desktop {
 public:
  EventLoop& loop() override { return loop_; }
  Notifier& notifier() override { return notifier_; }
  FolderDialog& folder_dialog() override { return folder_dialog_; }
  [[nodiscard]] PageHosting page_hosting() const override { return WebView::hosting(); }

  // The instances meet on the session bus; without one, each is the first.
  SystemResult<Instance> claim_instance(std::string_view identifier,
                                        std::function<void()> on_second_launch) override {
    on_second_launch_ = std::move(on_second_launch);
    application_.reset(
        g_application_new(std::string(identifier).c_str(), G_APPLICATION_DEFAULT_FLAGS));
    GApplication* application = application_.get();
    connect(application, "activate", this,
            [](GApplication*, GtkDesktop* self) { self->loop_.post(self->on_second_launch_); });

    g_autoptr(GError) error = nullptr;
    // Registering decides who is first: a later instance finds the name taken and becomes remote.
    // The handler is connected before this, so that no activation is missed.
    if (!g_application_register(application, nullptr, &error)) return glib_failure(error);
    if (!g_application_get_is_remote(application)) return Instance::First;
    g_application_activate(application);
    // The second process may end right after this, so the message must have left before the method
    // returns.
    g_dbus_connection_flush_sync(g_application_get_dbus_connection(application), nullptr, nullptr);
    return Instance::Second;
  }

  WindowResult<Window*> create_window(WindowSettings settings) override {
    // The window lives inside this object: another call destroys the earlier one, and pointers to
    // it with it.
    return &window_.emplace(loop_, std::move(settings));
  }

  SystemResult<Tray*> create_tray(TraySettings settings) override {
    // The tray gets a copy of the settings, which leaves the picture here to be decoded.
    TRY(tray_.emplace(loop_, settings).set_image(settings.png));
    return &*tray_;
  }

  WindowResult<int> run() override {
    auto outcome = loop_.run();
    if (tray_) tray_->close();
    if (window_) window_->close();
    return outcome;
  }

 private:
  // Declared first and so destroyed last, since the folder dialog, the window and the tray hold
  // references to it.
  GlibLoop loop_;
  BusNotifier notifier_;
  LoopFolderDialog folder_dialog_{loop_};
  std::function<void()> on_second_launch_;
  GObjectPtr<GApplication> application_;
  std::optional<MainWindow> window_;
  std::optional<TrayIcon> tray_;
};

}  // namespace

SystemResult<std::unique_ptr<Desktop>> open_desktop() {
  // Unlike `gtk_init`, this returns when no display can be opened, so the caller gets an error to
  // show.
  if (!gtk_init_check(nullptr, nullptr)) {
    return fail(SystemError{.message = "aucun affichage graphique n'est disponible"});
  }
  return std::make_unique<GtkDesktop>();
}

}  // namespace nimbrale::platform

// Read by LeakSanitizer: these libraries keep some memory for the life of the process. libdbus
// is only used by GTK's accessibility bridge, which leaves a message behind.
extern "C" const char* __lsan_default_suppressions() {
  // One pattern to a line. A leak goes unreported when its allocation stack passes through a
  // library named here.
  return "leak:libfontconfig\nleak:libglib-2.0\nleak:libjavascriptcoregtk\nleak:libwebkit2gtk\n"
         "leak:libdbus-1\n";
}

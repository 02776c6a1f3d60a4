/*
 * Hides the window when it is closed and, when the backend reports a change, turns on the start
 * with the session and brings the window back.
 */
#include "app/src/window_events.h"

#include "app/src/configuration.h"
#include "platform/src/system/file.h"
#include "platform/src/system/file_system.h"

namespace nimbrale {
namespace {

void give_tray_hint_once(const Shell& shell) {
  const platform::Path marker = shell.app.data_dir / "hint-tray";
  // The marker file keeps the hint from returning after a restart. While not connected none is
  // written, so the hint stays due for a later close.
  if (platform::file_info(marker) || !shell.app.state().connected) return;
  (void)platform::write_file(marker, "");
  notify(shell, {"Nimbrale reste actif",
                 "Vos dossiers restent protégés en arrière-plan. "
                 "L'icône Nimbrale se trouve près de l'horloge."});
}

// A login from a copy run once, from a download or a key, leaves the start to the installed copy.
void ensure_autostart(platform::Autostart& autostart) {
  const auto enabled = autostart.is_enabled();
  // A setting that cannot be read is left alone, like one already enabled.
  if (!enabled || *enabled) return;
  if (autostart.starts_another_copy().value_or(false)) return;
  if (const auto done = autostart.set_enabled(true); !done) {
    kShellLog.warn("démarrage automatique non activé : {}", done.error().text());
  }
}

}  // namespace

void on_close_request(const Shell& shell) {
  shell.window.hide();
  if (shell.app.kind == Kind::Poste) give_tray_hint_once(shell);
}

void desktop_on_change(const Shell& shell) {
  ensure_autostart(shell.autostart);
  show_main_window(shell);
}

}  // namespace nimbrale

/*
 * Raises desktop notices and brings the main window forward, unminimizing it before it is shown
 * and given the focus.
 */
#include "app/src/shell.h"

#include "app/src/configuration.h"

namespace nimbrale {

void notify(const Shell& shell, const DesktopNotice& notice) {
  if (const auto shown = shell.desktop.notifier().notify(notice.title, notice.body); !shown) {
    kShellLog.warn("notification impossible : {}", shown.error().text());
  }
}

void show_main_window(const Shell& shell) {
  shell.window.unminimize();
  shell.window.show();
  shell.window.focus();
}

}  // namespace nimbrale

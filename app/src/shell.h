#pragma once

#include <string>

#include "app/src/link.h"
#include "core/src/backend/workers.h"
#include "platform/src/desktop/autostart.h"
#include "platform/src/desktop/desktop.h"
#include "platform/src/desktop/opener.h"

namespace nimbrale {

/// The running program as its handlers, commands and threads see it. It outlives them all, and any
/// thread may use it.
struct Shell {
  link::App app;
  platform::Desktop& desktop;
  platform::Window& window;
  platform::Autostart& autostart;
  platform::Opener& opener;

  /// For whatever may wait: the loop thread must not.
  Workers& workers;
};

struct DesktopNotice {
  std::string title;
  std::string body;
};

/// A failure is only logged.
void notify(const Shell& shell, const DesktopNotice& notice);

void show_main_window(const Shell& shell);

}  // namespace nimbrale

#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "platform/src/desktop/event_loop.h"
#include "platform/src/desktop/folder_dialog.h"
#include "platform/src/desktop/notifier.h"
#include "platform/src/desktop/page.h"
#include "platform/src/desktop/tray.h"
#include "platform/src/desktop/window.h"
#include "platform/src/desktop/window_error.h"
#include "platform/src/system/error.h"

namespace nimbrale::platform {

enum class Instance { First, Second };

/// The event loop and the facilities that live on it: at most one window and one tray icon.
///
/// The thread that opens the desktop becomes the loop thread. It sets things up, calls `run`, and
/// destroys the desktop; no callback is made outside `run`. What the desktop hands out is its own:
/// other threads may use it until the desktop is destroyed, to no effect once `run` has returned.
class Desktop {
 public:
  virtual ~Desktop() = default;

  /// From any thread.
  virtual EventLoop& loop() = 0;
  virtual Notifier& notifier() = 0;
  virtual FolderDialog& folder_dialog() = 0;
  [[nodiscard]] virtual PageHosting page_hosting() const = 0;

  /// One program of this `identifier` (a reverse domain name) runs in the user's session, with or
  /// without administrator rights. `Second` means that the first has been told, through its
  /// `on_second_launch`, and that this one should end.
  virtual SystemResult<Instance> claim_instance(std::string_view identifier,
                                                std::function<void()> on_second_launch) = 0;

  /// The web view goes on starting once the loop runs; a failure then ends `run`.
  virtual WindowResult<Window*> create_window(WindowSettings settings) = 0;

  virtual SystemResult<Tray*> create_tray(TraySettings settings) = 0;

  /// Turns the loop, once, and then takes the window and the tray icon off the screen. Gives the
  /// code of `EventLoop::exit`, or the reason why the web view could not start.
  virtual WindowResult<int> run() = 0;
};

SystemResult<std::unique_ptr<Desktop>> open_desktop();

}  // namespace nimbrale::platform

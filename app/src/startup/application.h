#pragma once

#include <optional>

#include "app/src/shell.h"
#include "app/src/startup/options.h"
#include "platform/src/desktop/explorer.h"

namespace nimbrale {

/// What the program takes from the system. All of it must outlive the `Application`.
struct Facilities {
  platform::Desktop& desktop;
  platform::Autostart& autostart;
  platform::Opener& opener;
  platform::Explorer* explorer;  ///< Null where the system has none.
  Clock& clock;
};

/// Puts the parts of the program together, and owns what its threads use.
class Application {
 public:
  Application(Facilities facilities, StartOptions options);
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  /// Waits for every thread, those of the backend and of unfinished commands included.
  ~Application();

  /// Gives the exit code once the user quits, or at once when the program is running already.
  platform::WindowResult<int> run();

 private:
  platform::WindowResult<void> setup();
  platform::WindowSettings window_settings(const platform::Path& data_dir);
  [[nodiscard]] link::App make_link(const platform::Path& data_dir) const;
  void start_backend(Backend& backend);
  [[nodiscard]] bool starts_hidden() const;
  platform::SystemResult<void> start_watch(platform::Tray& tray);

  Facilities facilities_;
  StartOptions options_;
  Workers workers_;

  // Callbacks are handed out before it exists, but none is made until the loop runs.
  std::optional<Shell> shell_;
};

}  // namespace nimbrale

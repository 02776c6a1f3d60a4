/*
 * Brings the program up and takes it down again. `run` claims the single instance, `setup` then
 * makes the data folder, log, window, shell, backend, tray and watch thread in that order, and the
 * desktop loop runs last. Callbacks handed out on the way capture `this` or the shell, so the
 * Application must stay in place while they can be called. A failure before the loop ends the
 * start and comes back as a WindowError.
 */
#include "app/src/startup/application.h"

#include "app/src/configuration.h"
#include "app/src/page/bridge.h"
#include "app/src/tray.h"
#include "app/src/watch/watch.h"
#include "app/src/window_events.h"
#include "base/src/settings.h"
#include "core/src/startup/environment.h"
#include "core/src/startup/logging.h"
#include "platform/src/desktop/user_folders.h"
#include "platform/src/system/environment.h"
#include "platform/src/system/file_system.h"

namespace nimbrale {
namespace {

using platform::Path;

platform::WindowError start_error(platform::SystemError cause) {
  return {.cause = std::move(cause)};
}

// NBRL_DATA_DIR replaces the whole path, the identifier folder included. The folder exists on
// return, which the log and the window's web data count on.
platform::SystemResult<Path> create_data_dir() {
  const Path usual = TRY(platform::local_data_folder()) / settings::kAppIdentifier;
  Path data_dir = platform::env_path("NBRL_DATA_DIR").value_or(usual);
  TRY(platform::create_directories(data_dir));
  return data_dir;
}

Path service_data_dir() {
  return platform::env_path("NBRL_SERVICE_DIR").value_or(default_service_data_dir());
}

// Once the program's folder has moved, an entry left as it was would start nothing.
void follow_program_at_session_start(platform::Autostart& autostart) {
  if (const auto followed = autostart.follow_program(); !followed) {
    kShellLog.warn("démarrage automatique non mis à jour : {}", followed.error().text());
  }
}

}  // namespace

Application::Application(Facilities facilities, StartOptions options)
    : facilities_(facilities), options_(options) {}

Application::~Application() {
  // The watch loop ends only once its token asks it to, so the request must come before the join.
  // The backend is shut down after that, when no worker can be calling it. `shell_` is still empty
  // if `run` ended early, as on a second launch.
  workers_.request_stop();
  workers_.join();
  if (Backend* backend = shell_ ? shell_->app.own_backend() : nullptr) backend->shut_down();
}

platform::WindowResult<int> Application::run() {
  // Before all else: a second launch must leave the log and the engine of the first alone.
  const auto instance = facilities_.desktop.claim_instance(settings::kAppIdentifier,
                                                           [this] { show_main_window(*shell_); });
  if (TRY(instance.map_error(start_error)) == platform::Instance::Second) return 0;

  TRY(setup());
  return facilities_.desktop.run();
}

platform::WindowResult<void> Application::setup() {
  platform::Desktop& desktop = facilities_.desktop;
  const Path data_dir = TRY(create_data_dir().map_error(start_error));
  init_logging(data_dir, "connecteur");
  kShellLog.info("Nimbrale Connecteur {} démarré ({})", settings::kVersion,
                 kind_display_name(options_.kind));
  // The entry starts a workstation: a copy in server mode must not take it over.
  if (options_.kind == Kind::Poste) follow_program_at_session_start(facilities_.autostart);

  platform::Window* window = TRY(desktop.create_window(window_settings(data_dir)));
  // The tray's handlers and the watch keep references to this one object, so it is filled once and
  // not replaced.
  const Shell& shell = shell_.emplace(Shell{make_link(data_dir), desktop, *window,
                                            facilities_.autostart, facilities_.opener, workers_});
  if (Backend* backend = shell.app.own_backend()) start_backend(*backend);

  platform::Tray* tray = TRY(build_tray(shell).map_error(start_error));
  // The window was created invisible, so a hidden start shows nothing. The tray icon exists by now
  // and can open it later.
  if (!starts_hidden()) show_main_window(shell);
  return start_watch(*tray).map_error(start_error);
}

platform::WindowSettings Application::window_settings(const Path& data_dir) {
  platform::Page page = embedded_page(facilities_.desktop.page_hosting());
  // Reads `shell_` when a message comes, not here: the shell needs the window and is made after
  // it.
  page.on_message = [this](const auto& message) { on_page_message(*shell_, message); };
  return {.title = kWindowTitle,
          .size = kWindowSize,
          .minimum_size = kMinimumWindowSize,
          .centred = true,
          .visible = false,
          .web_data_folder = data_dir / "WebView",
          .page = std::move(page),
          .on_close_request = [this] { on_close_request(*shell_); }};
}

link::App Application::make_link(const Path& data_dir) const {
  const std::string server = server_address();
  const std::string computer = computer_name();
  // The return type is spelled out because the two branches give different types. Server mode
  // links to a service through its folder, a workstation holds its own Backend in this process.
  const auto backend_link = [&]() -> link::BackendLink {
    if (options_.kind == Kind::Serveur) return link::Service{service_data_dir()};
    return link::InProcess{
        std::make_shared<Backend>(data_dir, computer, server, Kind::Poste, facilities_.clock)};
  };
  return {data_dir, server, computer, backend_link(), options_.kind, facilities_.clock};
}

void Application::start_backend(Backend& backend) {
  // Set before the engine starts, so that an early change already finds its callback.
  backend.set_on_change([this] { desktop_on_change(*shell_); });
  backend.start_engine();
  backend.start_watchdog();
}

// The mode comes first: asking a service that does not answer would hold up the window.
bool Application::starts_hidden() const {
  // Poste, minimized but not connected gives false: the window is shown.
  return options_.kind == Kind::Poste && options_.minimized && shell_->app.state().connected;
}

platform::SystemResult<void> Application::start_watch(platform::Tray& tray) {
  // The Watch lives on this thread's stack and is used by it alone. What it refers to lasts,
  // because the destructor joins the thread before the members go.
  const auto started = workers_.start("surveillance", [this, &tray] {
    Watch watch(*shell_, tray, facilities_.explorer);
    watch.run(facilities_.clock, workers_.stop_token());
  });
  if (!started) return fail(platform::SystemError{.message = started.error()});
  return {};
}

}  // namespace nimbrale

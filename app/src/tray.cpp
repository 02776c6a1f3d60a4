/*
 * Builds the tray icon and its menu, carries out the chosen items, and later changes image and
 * tooltip as the overall state does. The handlers hold the shell by reference, so it must outlive
 * them.
 */
#include "app/src/tray.h"

#include <chrono>
#include <nlohmann/json.hpp>

#include "app/src/configuration.h"
#include "app/src/embedded.h"

namespace nimbrale {
namespace {

constexpr std::chrono::seconds kEngineStopLimit{5};

// Level "warn" looks for "/warn.png"; a level with no image of its own gets "/default.png". `at`
// throws if that one is absent, so it must stay among the embedded images.
std::string_view tray_image(const std::string& level) {
  const embedded::Files images = embedded::tray_images();
  const auto image = images.find("/" + level + ".png");
  return image != images.end() ? image->second : images.at("/default.png");
}

std::vector<platform::TrayMenuItem> tray_menu(Kind kind) {
  return {{"open", "Ouvrir Nimbrale"},
          {"sync", "Synchroniser maintenant"},
          {"web", "Voir mes fichiers sur Nimbrale"},
          platform::TrayMenuItem::separator(),
          {"quit", kind == Kind::Poste ? "Quitter (arrête la protection)"
                                       : "Fermer Nimbrale (la protection continue)"}};
}

// A service that does not answer must not freeze the window.
void sync_in_background(const Shell& shell) {
  (void)shell.workers.start("commande", [&shell] { (void)shell.app.call(Request::SyncNow{}); });
}

void quit(const Shell& shell) {
  // The engine is stopped first, with a limit on the wait, and only then does the loop end.
  // Without a backend of its own the program just leaves.
  if (Backend* backend = shell.app.own_backend()) backend->stop_engine(kEngineStopLimit);
  shell.desktop.loop().exit(0);
}

// The ids must match those in `tray_menu`; an unknown one does nothing.
void on_tray_menu_event(const Shell& shell, std::string_view id) {
  if (id == "open") show_main_window(shell);
  if (id == "sync") sync_in_background(shell);
  if (id == "web") (void)link::open_web(shell.opener, shell.app, "");
  if (id == "quit") quit(shell);
}

}  // namespace

platform::SystemResult<platform::Tray*> build_tray(const Shell& shell) {
  return shell.desktop.create_tray(
      {.png = std::string(tray_image("default")),
       .tooltip = "Nimbrale",
       .menu = tray_menu(shell.app.kind),
       .on_menu_item = [&shell](const std::string& id) { on_tray_menu_event(shell, id); },
       .on_left_click = [&shell] { show_main_window(shell); }});
}

void show_overall(platform::Tray& tray, const Overall& overall) {
  if (const auto shown = tray.set_image(tray_image(overall.level)); !shown) {
    kShellLog.error("icône intégrée : {}", shown.error().text());
  }
  tray.set_tooltip("Nimbrale — " + overall.title);
}

}  // namespace nimbrale

// The smallest whole program on the desktop library, for what only a second process can show. Its
// argument is its identifier. It obeys a few messages of its page, and tells the page of all else.

#include <fmt/core.h>

#include <cstdlib>
#include <string>

#include "platform/src/desktop/desktop.h"
#include "platform/src/desktop/fatal_message.h"
#include "platform/src/system/environment.h"
#include "platform/tests/desktop/sample.h"

namespace nimbrale::platform::test {
namespace {

// Joins the callbacks of window, page and tray: page messages come in through obey(), and the rest
// goes out through window_->post_message. The callbacks use `this` and window_, which run() sets
// before it turns the loop.
class Probe {
 public:
  WindowResult<int> run(const std::string& identifier) {
    // The claim comes before the window and the tray, so a second launch ends without showing
    // either.
    if (desktop_->claim_instance(identifier, [] {}) == Instance::Second) return kSecondInstanceCode;
    // A window that cannot be made ends the run here, and its error goes back to main().
    window_ = TRY(desktop_->create_window(window_settings()));
    desktop_->create_tray(tray_settings()).value();
    return desktop_->run();
  }

 private:
  // The data folder lies beside the executable, so each installed copy has its own. The window
  // tests compare the title, the sizes and the folder name: change them together.
  WindowSettings window_settings() {
    return {.title = "Sonde é",
            .size = {820, 640},
            .minimum_size = {640, 520},
            .centred = true,
            .web_data_folder = *executable_path().value().parent() / "données",
            .page = page(),
            .on_close_request = [this] { window_->post_message("close request"); }};
  }

  Page page() {
    const std::string origin = desktop_->page_hosting().origin;
    return {.address = origin + "/index.html",
            .start_script = "« script »",
            .on_request =
                [](const std::string& address) {
                  // The body begins with the address asked for, which shows a test exactly what
                  // arrived, query included.
                  return PageResource{
                      .bytes = address + std::string(kSamplePng),
                      .media_type = "image/png",
                      .headers = {{"Content-Security-Policy", "default-src 'self'"}}};
                },
            .allows_navigation =
                [origin](const std::string& address) { return address.starts_with(origin + "/"); },
            .on_message = [this](const PageMessage& message) { obey(message); }};
  }

  TraySettings tray_settings() {
    return {.png = std::string(kSamplePng),
            .tooltip = "Sonde",
            .menu = {{"open", "Ouvrir"}, TrayMenuItem::separator(), {"quit", "Arrêter"}},
            .on_menu_item = [this](const std::string& id) { window_->post_message("menu " + id); },
            .on_left_click = [this] { window_->post_message("click"); }};
  }

  // Text that is no command is sent back behind its source, so a test can check both.
  void obey(const PageMessage& message) {
    if (message.text == "show") {
      // A minimized window has to be restored as well, or showing it would not bring it back on
      // screen.
      window_->unminimize();
      window_->show();
      window_->focus();
    } else if (message.text == "hide") {
      window_->hide();
    } else if (message.text == "size") {
      window_->post_message(fmt::format("{}x{}", window_->size().width, window_->size().height));
    } else if (message.text == "box") {
      // This call lasts until the box is dismissed. Messages can arrive meanwhile, so obey() may
      // be entered again.
      show_fatal_message("Sonde", "modal");
    } else if (message.text == "exit") {
      // This only ends the loop; run() then returns the value, which becomes the exit code of the
      // process.
      desktop_->loop().exit(EXIT_SUCCESS);
    } else {
      window_->post_message(message.source + " " + message.text);
    }
  }

  std::unique_ptr<Desktop> desktop_ = open_desktop().value();
  // Null until run() has made the window; not owned here.
  Window* window_ = nullptr;
};

std::string_view describe(WindowError::Kind kind) {
  if (kind == WindowError::Kind::LoaderMissing) return "chargeur absent";
  return kind == WindowError::Kind::RuntimeMissing ? "moteur absent" : "autre échec";
}

}  // namespace
}  // namespace nimbrale::platform::test

int main() {
  using namespace nimbrale::platform;
  // The probe is a temporary, destroyed at the end of this statement: its desktop is gone before
  // the box below appears.
  const auto outcome = test::Probe().run(command_line_arguments().at(0));
  if (outcome) return *outcome;
  show_fatal_message("Sonde", test::describe(outcome.error().kind));
  return EXIT_FAILURE;
}

/*
 * Stands in for the system so that the shell can be tested without a real window, tray or
 * registry. The methods mostly turn a call into a line of text; a test drains these lines with
 * `take` and chooses with `refuse` which calls fail. One object plays all the parts, so calls to
 * different facilities land in a single list, in the order they were made. Settings and callbacks
 * that the program hands over stay in public fields, from which the test can make the calls that a
 * user or the system would make.
 */
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/src/guarded.h"
#include "platform/src/desktop/autostart.h"
#include "platform/src/desktop/desktop.h"
#include "platform/src/desktop/elevation.h"
#include "platform/src/desktop/explorer.h"
#include "platform/src/desktop/opener.h"

namespace nimbrale {

/// Every desktop facility at once. It notes each call as a line, such as "window show". `run`
/// returns at once, and the test then makes the callbacks in the loop's place.
class FakeDesktop final : public platform::Desktop,
                          public platform::EventLoop,
                          public platform::Window,
                          public platform::Tray,
                          public platform::Notifier,
                          public platform::FolderDialog,
                          public platform::Opener,
                          public platform::Autostart,
                          public platform::Elevation,
                          public platform::Explorer {
 public:
  using Path = platform::Path;
  using Outcome = platform::SystemResult<void>;

  // `page_hosting` reports this origin and `ShellTest::post_call` sends its messages from it, so
  // the two must stay the same.
  static constexpr char kOrigin[] = "https://page.example";

  /// Removes and gives the lines that start with `prefix`.
  std::vector<std::string> take(std::string_view prefix = "");

  /// From now on, the calls whose line starts with `prefix` fail with "refusé".
  void refuse(std::string prefix) { refused_.exchange(std::move(prefix)); }

  // What the system answers.
  platform::Instance instance = platform::Instance::First;
  std::optional<Path> chosen_folder;
  bool starts_with_session = false;
  bool another_copy_starts = false;
  bool administrator = false;

  // What the program has handed over.
  std::function<void()> on_second_launch;
  platform::WindowSettings window;
  // Filled once the tray is built. Tests play the user by calling `on_menu_item` and
  // `on_left_click` here.
  platform::TraySettings tray;
  Guarded<std::string> tray_image;
  // What was posted to the page, oldest first. `ShellTest::await_answer` removes the answers it
  // waits for and leaves the rest.
  Guarded<std::vector<std::string>> messages;

  EventLoop& loop() override { return *this; }
  Notifier& notifier() override { return *this; }
  FolderDialog& folder_dialog() override { return *this; }
  [[nodiscard]] platform::PageHosting page_hosting() const override { return {kOrigin, "{}"}; }
  platform::SystemResult<platform::Instance> claim_instance(std::string_view identifier,
                                                            std::function<void()> told) override;
  platform::WindowResult<Window*> create_window(platform::WindowSettings settings) override;
  platform::SystemResult<Tray*> create_tray(platform::TraySettings settings) override;
  platform::WindowResult<int> run() override;

  // Runs the task on the calling thread before returning, so a task must not need a mutex that its
  // poster still holds.
  void post(std::function<void()> task) override { task(); }
  void exit(int code) override { note("loop exit " + std::to_string(code)); }

  // These calls return nothing, so the outcome of `note` is dropped and a refusal cannot reach the
  // caller.
  void unminimize() override { note("window unminimize"); }
  void show() override { note("window show"); }
  void focus() override { note("window focus"); }
  void hide() override { note("window hide"); }
  [[nodiscard]] platform::WindowSize size() const override { return {900, 700}; }
  // Leaves no line for `take`, so answers to the page do not disturb the exact lists that tests
  // compare.
  void post_message(std::string text) override { messages.access()->push_back(std::move(text)); }

  Outcome set_image(std::string_view png) override;
  void set_tooltip(std::string tooltip) override { note("tray " + tooltip); }
  Outcome notify(std::string_view title, std::string_view body) override;
  std::optional<Path> pick_folder(std::string title) override;

  // The three lines share the prefix "open": `refuse("open")` fails them all, `refuse("open
  // reveal")` only the last.
  Outcome open_url(std::string_view url) override { return note("open " + std::string(url)); }
  Outcome open_path(const Path& path) override { return note("open path " + path.bytes()); }
  Outcome reveal_file(const Path& file) override { return note("open reveal " + file.bytes()); }

  platform::SystemResult<bool> is_enabled() override;
  Outcome set_enabled(bool enabled) override;
  platform::SystemResult<bool> starts_another_copy() override;
  Outcome follow_program() override { return note("autostart follow"); }

  bool is_administrator() override { return administrator; }
  bool launch_elevated(const Path& program, std::string_view parameters) override;

  /// A shortcut is a file that holds its target.
  Outcome create_shortcut(const Path& target, const Path& link, std::string_view) override;
  Outcome set_value(std::string_view key, std::string_view name,
                    const platform::RegistryValue&) override;
  Outcome delete_value(std::string_view, std::string_view) override;
  // The key is not part of the line, so the deletions of two different keys read the same.
  Outcome delete_key(std::string_view) override { return note("explorer delete key"); }
  void announce_change() override { note("explorer announce"); }

 private:
  // Gives the outcome that the caller passes on. A refused call still leaves its line, so tests
  // can see that it was tried.
  Outcome note(std::string line);

  Guarded<std::vector<std::string>> lines_;
  // No value means that nothing is refused. An empty string could not say so, because every line
  // starts with it.
  Guarded<std::optional<std::string>> refused_;
};

// Compared as a whole list, so the order counts and a further line makes the comparison fail.
inline const std::vector<std::string> kWindowShown{"window unminimize", "window show",
                                                   "window focus"};

}  // namespace nimbrale

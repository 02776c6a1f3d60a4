/*
 * Plays the desktop for the tests: calls are noted as lines of text in one shared list, and
 * settings are kept in fields so that a test can fire their callbacks. Most calls go through
 * note(), which also fails those whose line starts with the refused prefix. Tests read the lines
 * back with take(), which removes them.
 */
#include "app/tests/support/fake_desktop.h"

#include <fmt/core.h>

#include "platform/src/system/file.h"

namespace nimbrale {

using Outcome = FakeDesktop::Outcome;

std::vector<std::string> FakeDesktop::take(std::string_view prefix) {
  std::vector<std::string> taken;
  // Lines are copied out in the order they were noted, before they are erased. An empty prefix
  // matches everything and so empties the list.
  std::erase_if(*lines_.access(), [&](const std::string& line) {
    if (line.starts_with(prefix)) taken.push_back(line);
    return line.starts_with(prefix);
  });
  return taken;
}

Outcome FakeDesktop::note(std::string line) {
  const auto refused = refused_.copy();
  // Decided before the line is moved into the list. The line is kept even when refused, so a test
  // can see that the step was tried.
  const bool fails = refused && line.starts_with(*refused);
  lines_.access()->push_back(std::move(line));
  if (fails) return fail(platform::SystemError{.message = "refusé"});
  return {};
}

platform::SystemResult<platform::Instance> FakeDesktop::claim_instance(
    std::string_view /*identifier*/, std::function<void()> told) {
  // No line is noted, so a launch that stops here leaves take() empty.
  on_second_launch = std::move(told);
  return instance;
}

platform::WindowResult<platform::Window*> FakeDesktop::create_window(
    platform::WindowSettings settings) {
  // Kept before the refusal is looked at, so the settings can be read even when the creation
  // fails.
  window = std::move(settings);
  if (const auto made = note("create window"); !made) {
    return fail(platform::WindowError{.cause = made.error()});
  }
  return this;
}

platform::SystemResult<platform::Tray*> FakeDesktop::create_tray(platform::TraySettings settings) {
  tray = std::move(settings);
  TRY(note("create tray"));
  return this;
}

platform::WindowResult<int> FakeDesktop::run() {
  // Returns at once instead of waiting for an exit, which lets a test go on with the application
  // still alive.
  note("loop run");
  return 0;
}

Outcome FakeDesktop::set_image(std::string_view png) {
  // The image is kept apart and adds no line, so it does not disturb the lists that tests compare.
  tray_image.exchange(std::string(png));
  return {};
}

Outcome FakeDesktop::notify(std::string_view title, std::string_view body) {
  return note(fmt::format("notify {} | {}", title, body));
}

std::optional<platform::Path> FakeDesktop::pick_folder(std::string title) {
  note("dialog " + title);
  return chosen_folder;
}

platform::SystemResult<bool> FakeDesktop::is_enabled() {
  TRY(note("autostart ?"));
  return starts_with_session;
}

Outcome FakeDesktop::set_enabled(bool enabled) {
  // A refusal returns here and leaves the stored setting as it was.
  TRY(note(enabled ? "autostart on" : "autostart off"));
  starts_with_session = enabled;
  return {};
}

platform::SystemResult<bool> FakeDesktop::starts_another_copy() {
  TRY(note("autostart other ?"));
  return another_copy_starts;
}

bool FakeDesktop::launch_elevated(const Path& program, std::string_view parameters) {
  // The caller only learns whether it worked, so a refusal becomes false.
  return note(fmt::format("elevate {} | {}", program.bytes(), parameters)).has_value();
}

Outcome FakeDesktop::create_shortcut(const Path& target, const Path& link, std::string_view) {
  TRY(note(fmt::format("explorer shortcut {}", link.file_name())));
  // The link is a plain file that holds the target's path. A refused shortcut leaves no file,
  // since TRY has already returned.
  return platform::write_file(link, target.bytes());
}

Outcome FakeDesktop::set_value(std::string_view /*key*/, std::string_view name,
                               const platform::RegistryValue&) {
  // The key and the value are left out of the line. A key's default value has an empty name and
  // reads "explorer set " with its final space.
  return note(fmt::format("explorer set {}", name));
}

Outcome FakeDesktop::delete_value(std::string_view, std::string_view) {
  return note("explorer delete value");
}

}  // namespace nimbrale

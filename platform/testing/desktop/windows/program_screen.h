#pragma once

#include <cstdint>
#include <string>

#include "platform/src/desktop/window.h"
#include "platform/src/system/path.h"

namespace nimbrale::platform::test {

/// What the user sees of a desktop program and does to it. A question is answered at once; an
/// action waits for what it acts on, and throws when that does not appear.
class ProgramScreen {
 public:
  explicit ProgramScreen(std::uint32_t process_id) : process_id_(process_id) {}

  [[nodiscard]] bool has_window() const;
  [[nodiscard]] bool is_window_visible() const;
  [[nodiscard]] bool is_window_minimized() const;

  /// These two wait for the window.
  [[nodiscard]] std::string window_title() const;
  [[nodiscard]] bool is_window_centred() const;

  void close_window() const;
  void minimize_window() const;

  /// Gives the frame that size, as far as the window allows.
  void resize_window(WindowSize frame) const;

  void click_tray_icon() const;

  /// Opens the tray's menu and chooses an entry, counted from 0 without the separators.
  void choose_tray_entry(int position) const;

  /// Gives the text of the message box, and presses its button.
  [[nodiscard]] std::string dismiss_message_box() const;

  /// The folder dialog with that title.
  void await_dialog(const std::string& title) const;
  void answer_dialog(const std::string& title, const Path& folder) const;
  void cancel_dialog(const std::string& title) const;

 private:
  std::uint32_t process_id_;
};

}  // namespace nimbrale::platform::test

#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace nimbrale::platform::test {

/// Reads and works the window of another program, its web page included, through the desktop's
/// accessibility bus: by what is written there, wherever it is drawn.
class ScreenReader {
 public:
  explicit ScreenReader(std::uint32_t process_id);

  /// Whether the program has a window on the screen now.
  [[nodiscard]] bool sees_window() const;

  /// These two wait for the text to show, and otherwise throw with all that does show.
  void await_text(std::string_view wanted) const;

  /// Presses the last of the enabled buttons that bear exactly this label: a dialog's rather than
  /// one behind it.
  void press(std::string_view label) const;

 private:
  [[nodiscard]] std::string text() const;

  std::uint32_t process_id_;
};

}  // namespace nimbrale::platform::test

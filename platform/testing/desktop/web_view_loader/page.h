#pragma once

#include <string>

#include "platform/testing/desktop/web_view_loader/raw_object.h"

namespace nimbrale::platform::test::loader {

/// Plays the page: raises in the program the events that the test commands.
struct PlayedPage {
  /// Gives the command's outcome.
  wire::Record play(const wire::Record& command);

  /// Whether the program lets it happen.
  bool navigate(const std::wstring& address);

  Object* view = nullptr;
  std::wstring filter;
  Callback on_navigation;
  Callback on_message;
  Callback on_new_window;
  Callback on_request;

 private:
  wire::Record request(const std::wstring& address);
  void post(const std::wstring& source, const std::wstring& text);
  bool open_new_window();

  /// Gives the flag that the handler left in `event`.
  bool raise(const Callback& handler, Object* event) const;
};

}  // namespace nimbrale::platform::test::loader

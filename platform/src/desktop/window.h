#pragma once

#include <functional>
#include <string>

#include "platform/src/desktop/page.h"
#include "platform/src/system/path.h"

namespace nimbrale::platform {

/// Of a window's content, in logical pixels (1/96 inch).
struct WindowSize {
  int width = 0;
  int height = 0;

  bool operator==(const WindowSize&) const = default;
};

struct WindowSettings {
  std::string title;
  WindowSize size;
  WindowSize minimum_size;
  bool centred = false;
  bool visible = false;

  /// A writable folder, created when missing, for the web view's own files.
  Path web_data_folder;
  Page page;

  /// Required. The user asked to close the window, which stays as it is.
  std::function<void()> on_close_request;
};

/// A resizable window filled by a web view. Every call may come from any thread and returns at
/// once; the requests are carried out in order on the loop thread.
class Window {
 public:
  virtual ~Window() = default;

  virtual void unminimize() = 0;
  virtual void show() = 0;
  virtual void focus() = 0;
  virtual void hide() = 0;

  /// While the window is minimised, the size that it had before.
  [[nodiscard]] virtual WindowSize size() const = 0;

  /// Hands UTF-8 text to the page's listeners (see `PageHosting::transport`), as data.
  virtual void post_message(std::string text) = 0;
};

}  // namespace nimbrale::platform

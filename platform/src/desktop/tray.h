#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/src/system/error.h"

namespace nimbrale::platform {

struct TrayMenuItem {
  std::string id;
  std::string text;

  static TrayMenuItem separator() { return {}; }
  [[nodiscard]] bool is_separator() const { return id.empty(); }
  bool operator==(const TrayMenuItem&) const = default;
};

/// Both callbacks are required, and run on the loop thread.
struct TraySettings {
  std::string png;  ///< The bytes of a PNG image.
  std::string tooltip;
  std::vector<TrayMenuItem> menu;  ///< Opens on a right click only.
  std::function<void(const std::string& id)> on_menu_item;
  std::function<void()> on_left_click;  ///< When the button is released.
};

/// The icon in the notification area. It appears as soon as there is a taskbar, and comes back when
/// the taskbar is restarted. Both calls may come from any thread.
class Tray {
 public:
  virtual ~Tray() = default;

  /// Fails only when `png` cannot be decoded.
  virtual SystemResult<void> set_image(std::string_view png) = 0;
  virtual void set_tooltip(std::string tooltip) = 0;
};

}  // namespace nimbrale::platform

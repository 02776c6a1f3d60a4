#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>

#include "platform/src/system/error.h"

namespace nimbrale::platform {

/// Owns a Win32 window, created hidden, and passes its messages to a function. It belongs to the
/// loop thread.
class NativeWindow {
 public:
  /// Gives no result for a message that it leaves to the system. It sees none of the messages of
  /// the window's creation and destruction.
  using Handler = std::function<std::optional<LRESULT>(UINT message, WPARAM wparam, LPARAM lparam)>;

  struct Kind {
    const wchar_t* class_name;
    DWORD style = 0;
    HWND parent = nullptr;
  };

  NativeWindow() = default;
  NativeWindow(const NativeWindow&) = delete;
  NativeWindow& operator=(const NativeWindow&) = delete;
  ~NativeWindow() { destroy(); }

  SystemResult<void> create(const Kind& kind, const std::wstring& title, Handler handler);
  void destroy();

  [[nodiscard]] HWND handle() const { return handle_; }

 private:
  static LRESULT CALLBACK procedure(HWND handle, UINT message, WPARAM wparam, LPARAM lparam);

  HWND handle_ = nullptr;
  Handler handler_;
};

}  // namespace nimbrale::platform

#include "platform/src/desktop/windows/native_window.h"

#include <utility>

namespace nimbrale::platform {

SystemResult<void> NativeWindow::create(const Kind& kind, const std::wstring& title,
                                        Handler handler) {
  const WNDCLASSW window_class{
      .lpfnWndProc = procedure,
      .hInstance = GetModuleHandleW(nullptr),
      .hCursor = LoadCursorW(nullptr, IDC_ARROW),
      .hbrBackground = GetSysColorBrush(COLOR_WINDOW),
      .lpszClassName = kind.class_name,
  };
  if (RegisterClassW(&window_class) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    return fail(SystemError::last());
  }
  handle_ = CreateWindowExW(0, kind.class_name, title.c_str(), kind.style, CW_USEDEFAULT,
                            CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, kind.parent, nullptr,
                            window_class.hInstance, nullptr);
  if (handle_ == nullptr) return fail(SystemError::last());
  handler_ = std::move(handler);
  SetWindowLongPtrW(handle_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  return {};
}

void NativeWindow::destroy() {
  if (handle_ == nullptr) return;
  SetWindowLongPtrW(handle_, GWLP_USERDATA, 0);
  DestroyWindow(std::exchange(handle_, nullptr));
}

LRESULT CALLBACK NativeWindow::procedure(HWND handle, UINT message, WPARAM wparam, LPARAM lparam) {
  if (auto* self = reinterpret_cast<NativeWindow*>(GetWindowLongPtrW(handle, GWLP_USERDATA))) {
    if (const auto result = self->handler_(message, wparam, lparam)) return *result;
  }
  return DefWindowProcW(handle, message, wparam, lparam);
}

}  // namespace nimbrale::platform

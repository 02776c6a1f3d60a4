#include "platform/src/desktop/windows/message_loop.h"

#include "platform/src/system/windows/device_notices.h"

namespace nimbrale::platform {
namespace {

constexpr UINT kWake = WM_APP;

void dispatch(const MSG& message) {
  TranslateMessage(&message);
  DispatchMessageW(&message);
}

}  // namespace

SystemResult<void> MessageLoop::open() {
  TRY(window_.create({.class_name = L"NimbraleLoop", .parent = HWND_MESSAGE}, L"",
                     [this](UINT message, WPARAM wparam, LPARAM lparam) -> std::optional<LRESULT> {
                       if (message == WM_DEVICECHANGE) {
                         take_device_notice(static_cast<DWORD>(wparam),
                                            reinterpret_cast<const void*>(lparam));
                         return TRUE;
                       }
                       if (message != kWake) return std::nullopt;
                       run_next_task();
                       return 0;
                     }));
  // The engine runs in this process, and watches roots that may be on a removable disk.
  send_device_notices_to_window(window_.handle());
  return {};
}

void MessageLoop::wake() { PostMessageW(window_.handle(), kWake, 0, 0); }

void MessageLoop::turn() {
  MSG message{};
  while (!ended()) {
    if (GetMessageW(&message, nullptr, 0, 0) > 0) {
      dispatch(message);
    } else {
      end(static_cast<int>(message.wParam));
    }
  }
  // Left in the queue, the quit message would dismiss the next message box unread.
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) && message.message != WM_QUIT) {
    dispatch(message);
  }
}

void MessageLoop::interrupt() {
  EndMenu();
  PostQuitMessage(0);
}

}  // namespace nimbrale::platform

#pragma once

#include <windows.h>

#include <functional>
#include <vector>

#include "platform/src/system/change_source.h"

// Windows asks each program that holds a handle on a volume before it lets the volume go, but only
// those that have asked for device notices on that handle are asked.
namespace nimbrale::platform {

/// Where the notices go: the desktop program's window or the service's control handler. Handles
/// registered before the first of these calls get no notices.
void send_device_notices_to_window(HWND window);
void send_device_notices_to_service(SERVICE_STATUS_HANDLE service);

/// Takes one notice as Windows hands it over: the wparam and lparam of WM_DEVICECHANGE, or the
/// event type and data of SERVICE_CONTROL_DEVICEEVENT. A removal request returns once the handle
/// that it names is closed.
void take_device_notice(DWORD event, const void* data);

/// The handles that a notice may name, for the tests that play the system's part.
std::vector<HANDLE> handles_awaiting_notices();

/// While it lives, the notices that name `handle` go to `listener`, on the thread that receives
/// them, and the registration keeps no hold on the volume. A listener must not wait for this
/// object's end.
class NoticeRegistration {
 public:
  using Listener = std::function<void(ChangeSource::VolumeNotice)>;

  NoticeRegistration() = default;
  NoticeRegistration(HANDLE handle, Listener listener);
  NoticeRegistration(const NoticeRegistration&) = delete;
  NoticeRegistration& operator=(const NoticeRegistration&) = delete;
  ~NoticeRegistration();

 private:
  HANDLE handle_ = nullptr;
};

}  // namespace nimbrale::platform

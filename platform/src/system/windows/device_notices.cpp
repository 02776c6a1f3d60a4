#include "platform/src/system/windows/device_notices.h"

#include <dbt.h>

#include <algorithm>
#include <optional>

#include "base/src/guarded.h"
#include "base/src/immortal.h"

namespace nimbrale::platform {
namespace {

using VolumeNotice = ChangeSource::VolumeNotice;

struct Recipient {
  HANDLE handle;
  DWORD kind;
};

struct Entry {
  const NoticeRegistration* owner;
  HANDLE handle;
  HDEVNOTIFY notify;
  NoticeRegistration::Listener listener;
};

struct Notices {
  std::optional<Recipient> recipient;
  std::vector<Entry> entries;
};

// The system hands the notices to a window or a control handler, which know nothing of the roots.
Guarded<Notices>& notices() {
  static Immortal<Guarded<Notices>> notices;
  return notices.value;
}

std::optional<VolumeNotice> notice_of(DWORD event) {
  switch (event) {
    case DBT_DEVICEQUERYREMOVE:
      return VolumeNotice::RemovalRequested;
    case DBT_DEVICEQUERYREMOVEFAILED:
      return VolumeNotice::RemovalFailed;
    case DBT_DEVICEREMOVEPENDING:
    case DBT_DEVICEREMOVECOMPLETE:
      return VolumeNotice::Removed;
    default:
      return std::nullopt;
  }
}

// A registration made anew for each handle, as the one of a closed handle may have lapsed.
bool names(const Entry& entry, const DEV_BROADCAST_HANDLE& about) {
  if (about.dbch_hdevnotify != nullptr) return entry.notify == about.dbch_hdevnotify;
  return entry.handle == about.dbch_handle;
}

}  // namespace

void send_device_notices_to_window(HWND window) {
  notices().access()->recipient = Recipient{window, DEVICE_NOTIFY_WINDOW_HANDLE};
}

void send_device_notices_to_service(SERVICE_STATUS_HANDLE service) {
  notices().access()->recipient = Recipient{service, DEVICE_NOTIFY_SERVICE_HANDLE};
}

void take_device_notice(DWORD event, const void* data) {
  const std::optional<VolumeNotice> notice = notice_of(event);
  const auto* header = static_cast<const DEV_BROADCAST_HDR*>(data);
  if (!notice || header == nullptr || header->dbch_devicetype != DBT_DEVTYP_HANDLE) return;
  const auto& about = *static_cast<const DEV_BROADCAST_HANDLE*>(data);
  // Held while the listeners run, so that none of them goes meanwhile.
  const auto all = notices().access();
  for (const Entry& entry : all->entries) {
    if (names(entry, about)) entry.listener(*notice);
  }
}

std::vector<HANDLE> handles_awaiting_notices() {
  std::vector<HANDLE> handles;
  for (const Entry& entry : notices().access()->entries) handles.push_back(entry.handle);
  return handles;
}

NoticeRegistration::NoticeRegistration(HANDLE handle, Listener listener) : handle_(handle) {
  const std::optional<Recipient> recipient = notices().access()->recipient;
  HDEVNOTIFY notify = nullptr;
  if (recipient) {
    DEV_BROADCAST_HANDLE filter{};
    filter.dbch_size = sizeof filter;
    filter.dbch_devicetype = DBT_DEVTYP_HANDLE;
    filter.dbch_handle = handle;
    notify = RegisterDeviceNotificationW(recipient->handle, &filter, recipient->kind);
  }
  notices().access()->entries.push_back({this, handle, notify, std::move(listener)});
}

NoticeRegistration::~NoticeRegistration() {
  if (handle_ == nullptr) return;
  HDEVNOTIFY notify = nullptr;
  {
    const auto all = notices().access();
    const auto found = std::ranges::find(all->entries, this, &Entry::owner);
    if (found == all->entries.end()) return;
    notify = found->notify;
    all->entries.erase(found);
  }
  if (notify != nullptr) UnregisterDeviceNotification(notify);
}

}  // namespace nimbrale::platform

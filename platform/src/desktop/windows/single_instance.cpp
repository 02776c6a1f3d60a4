#include "platform/src/desktop/windows/single_instance.h"

#include <string>
#include <utility>

#include "platform/src/system/windows/call.h"
#include "platform/src/system/windows/security.h"
#include "platform/src/system/windows/wide.h"

namespace nimbrale::platform {

// Waits for a callback that is under way.
SingleInstance::~SingleInstance() {
  if (wait_ != nullptr) UnregisterWaitEx(wait_, INVALID_HANDLE_VALUE);
}

SystemResult<Instance> SingleInstance::claim(std::string_view identifier,
                                             std::function<void()> on_second_launch) {
  const std::wstring user = TRY(own_user_sid());
  // What an elevated process creates is by default for administrators only.
  const LocalMemory rights = TRY(security_descriptor(L"D:(A;;GA;;;" + user + L")"));
  SECURITY_ATTRIBUTES attributes{.nLength = sizeof attributes,
                                 .lpSecurityDescriptor = rights.get()};
  // "Local" is the session: a window could not be shown to the user in another one.
  const std::wstring name = L"Local\\" + to_wide(identifier) + L"." + user;

  SetLastError(ERROR_SUCCESS);
  Handle event(CreateEventW(&attributes, FALSE, FALSE, name.c_str()));
  if (!event) return fail(SystemError::last());
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    // Only the program that the user has just started may give the foreground away.
    AllowSetForegroundWindow(ASFW_ANY);
    SetEvent(event.get());
    return Instance::Second;
  }

  event_ = std::move(event);
  on_second_launch_ = std::move(on_second_launch);
  TRY(check(RegisterWaitForSingleObject(&wait_, event_.get(), on_event, this, INFINITE,
                                        WT_EXECUTEDEFAULT)));
  return Instance::First;
}

void CALLBACK SingleInstance::on_event(void* self, BOOLEAN /*timed_out*/) {
  static_cast<SingleInstance*>(self)->on_second_launch_();
}

}  // namespace nimbrale::platform

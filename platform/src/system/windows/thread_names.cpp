/*
 * Registers a namer that hands the current thread's name to Windows, through a function looked up
 * at run time; if the lookup finds none, no namer is set.
 */
#include "platform/src/system/thread_names.h"

#include "base/src/thread.h"
#include "platform/src/system/windows/call.h"
#include "platform/src/system/windows/wide.h"

namespace nimbrale::platform {

void publish_thread_names() {
  static auto* const describe = find_system_function<HRESULT WINAPI(HANDLE, PCWSTR)>(
      L"kernelbase.dll", "SetThreadDescription");
  if (describe == nullptr) return;
  Thread::set_namer(
      [](const std::string& name) { describe(GetCurrentThread(), to_wide(name).c_str()); });
}

}  // namespace nimbrale::platform

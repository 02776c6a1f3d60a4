#include "platform/testing/process_census.h"

#include <windows.h>
// After windows.h.
#include <tlhelp32.h>

#include <cstdint>
#include <stdexcept>

#include "platform/src/system/windows/handle.h"

namespace nimbrale::platform::test {

std::size_t thread_count() {
  const Handle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
  if (!snapshot) throw std::runtime_error("no thread snapshot");
  THREADENTRY32 thread{.dwSize = sizeof(THREADENTRY32)};
  std::size_t count = 0;
  for (BOOL more = Thread32First(snapshot.get(), &thread); more != FALSE;
       more = Thread32Next(snapshot.get(), &thread)) {
    if (thread.th32OwnerProcessID == GetCurrentProcessId()) ++count;
  }
  return count;
}

// Wine counts no handles for `GetProcessHandleCount`, so each possible value is tried. The system
// gives the lowest free value, so a long run of unused ones means that no more are in use.
std::size_t handle_count() {
  constexpr std::uintptr_t kStep = 4;
  constexpr std::uintptr_t kLongestGap = 4096;
  std::size_t count = 0;
  std::uintptr_t unused = 0;
  for (std::uintptr_t value = kStep; unused < kLongestGap; value += kStep) {
    DWORD flags = 0;
    // NOLINTNEXTLINE(performance-no-int-to-ptr): a handle is a number to the system.
    if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags) != FALSE) {
      ++count;
      unused = 0;
    } else {
      ++unused;
    }
  }
  return count;
}

}  // namespace nimbrale::platform::test

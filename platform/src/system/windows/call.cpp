#include "platform/src/system/windows/call.h"

#include <algorithm>

#include "platform/src/system/windows/wide.h"

namespace nimbrale::platform {

SystemResult<std::string> fetch_text(const std::function<DWORD(wchar_t*, DWORD)>& call) {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    // Nothing else tells an empty text from a failure.
    SetLastError(ERROR_SUCCESS);
    const std::size_t length = call(buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0 && GetLastError() != ERROR_SUCCESS) return fail(SystemError::last());
    if (length < buffer.size()) return from_wide({buffer.data(), length});
    buffer.resize(std::max(length + 1, 2 * buffer.size()));
  }
}

}  // namespace nimbrale::platform

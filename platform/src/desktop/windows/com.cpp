#include "platform/src/desktop/windows/com.h"

#include <fmt/core.h>

#include <algorithm>

#include "platform/src/system/windows/wide.h"

namespace nimbrale::platform {

ComApartment::ComApartment()
    : entered_(
          SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {}

ComApartment::~ComApartment() {
  if (entered_) CoUninitialize();
}

SystemError com_error(HRESULT status) {
  if (HRESULT_FACILITY(status) == FACILITY_WIN32) {
    return SystemError::from_code(HRESULT_CODE(status));
  }
  // These codes are known by their hexadecimal form only.
  return {.message = fmt::format("{} (0x{:08X})", SystemError::from_code(status).message,
                                 static_cast<ULONG>(status))};
}

SystemResult<void> check_com(HRESULT status) {
  if (FAILED(status)) return fail(com_error(status));
  return {};
}

std::wstring shell_path(const Path& path) {
  std::wstring text = to_wide(path.bytes());
  std::replace(text.begin(), text.end(), L'/', L'\\');
  return text;
}

}  // namespace nimbrale::platform

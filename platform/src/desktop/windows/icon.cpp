#include "platform/src/desktop/windows/icon.h"

#include <vector>

namespace nimbrale::platform {
namespace {

constexpr DWORD kIconFormatVersion = 0x00030000;

SystemResult<Icon> own(HICON icon) {
  if (icon == nullptr) return fail(SystemError::last());
  return Icon(icon, DestroyIcon);
}

}  // namespace

// An icon resource may be a PNG file as it stands. The copy gives it the alignment of one.
SystemResult<Icon> decode_icon(std::string_view png) {
  std::vector<BYTE> bytes(png.begin(), png.end());
  return own(CreateIconFromResourceEx(bytes.data(), static_cast<DWORD>(bytes.size()), TRUE,
                                      kIconFormatVersion, 0, 0, LR_DEFAULTCOLOR));
}

SystemResult<Icon> load_program_icon(int side) {
  return own(static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), IDI_APPLICATION, IMAGE_ICON,
                                           side, side, LR_DEFAULTCOLOR)));
}

}  // namespace nimbrale::platform

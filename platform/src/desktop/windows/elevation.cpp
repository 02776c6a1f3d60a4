#include "platform/src/desktop/elevation.h"

#include <windows.h>
// After windows.h, which they need.
#include <shellapi.h>
#include <shlobj.h>

#include "platform/src/desktop/windows/com.h"
#include "platform/src/system/windows/wide.h"

namespace nimbrale::platform {
namespace {

// ShellExecuteW gives a number, disguised as a handle.
constexpr INT_PTR kHighestFailure = 32;

class ShellElevation final : public Elevation {
 public:
  bool is_administrator() override { return IsUserAnAdmin(); }

  bool launch_elevated(const Path& program, std::string_view parameters) override {
    const ComApartment apartment;
    const HINSTANCE outcome = ShellExecuteW(nullptr, L"runas", shell_path(program).c_str(),
                                            to_wide(parameters).c_str(), nullptr, SW_SHOWNORMAL);
    return reinterpret_cast<INT_PTR>(outcome) > kHighestFailure;
  }
};

}  // namespace

std::unique_ptr<Elevation> make_elevation() { return std::make_unique<ShellElevation>(); }

}  // namespace nimbrale::platform

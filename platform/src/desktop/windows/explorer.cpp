#include "platform/src/desktop/explorer.h"

#include <shlobj.h>

#include "platform/src/desktop/windows/com.h"
#include "platform/src/desktop/windows/user_registry.h"
#include "platform/src/system/windows/wide.h"

namespace nimbrale::platform {
namespace {

class WindowsExplorer final : public Explorer {
 public:
  SystemResult<void> create_shortcut(const Path& target, const Path& link,
                                     std::string_view description) override {
    const ComApartment apartment;
    ComPtr<IShellLinkW> shortcut;
    TRY(check_com(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_PPV_ARGS(shortcut.GetAddressOf()))));
    TRY(check_com(shortcut->SetPath(shell_path(target).c_str())));
    TRY(check_com(shortcut->SetDescription(to_wide(description).c_str())));
    ComPtr<IPersistFile> file;
    TRY(check_com(shortcut->QueryInterface(IID_PPV_ARGS(file.GetAddressOf()))));
    return check_com(file->Save(shell_path(link).c_str(), TRUE));
  }

  SystemResult<void> set_value(std::string_view key, std::string_view name,
                               const RegistryValue& value) override {
    return user_registry::set_value(key, name, value);
  }

  SystemResult<void> delete_value(std::string_view key, std::string_view name) override {
    return user_registry::delete_value(key, name);
  }

  SystemResult<void> delete_key(std::string_view key) override {
    return user_registry::delete_key(key);
  }

  void announce_change() override {
    SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
  }
};

}  // namespace

std::unique_ptr<Explorer> make_explorer() { return std::make_unique<WindowsExplorer>(); }

}  // namespace nimbrale::platform

#include <shobjidl.h>

#include "base/src/log.h"
#include "platform/src/desktop/loop_folder_dialog.h"
#include "platform/src/desktop/windows/com.h"
#include "platform/src/system/windows/wide.h"

namespace nimbrale::platform {
namespace {

constexpr log::Target kLog{"nimbrale_connecteur::dialog"};

SystemResult<Path> ask_for_folder(const std::string& title) {
  ComPtr<IFileOpenDialog> dialog;
  TRY(check_com(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                                 IID_PPV_ARGS(dialog.GetAddressOf()))));
  FILEOPENDIALOGOPTIONS options = 0;
  TRY(check_com(dialog->GetOptions(&options)));
  TRY(check_com(dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM)));
  TRY(check_com(dialog->SetTitle(to_wide(title).c_str())));
  TRY(check_com(dialog->Show(nullptr)));

  ComPtr<IShellItem> folder;
  TRY(check_com(dialog->GetResult(folder.GetAddressOf())));
  return Path(TRY(
      take_com_text([&](LPWSTR* to) { return folder->GetDisplayName(SIGDN_FILESYSPATH, to); })));
}

}  // namespace

std::optional<Path> LoopFolderDialog::show(const std::string& title) {
  auto folder = ask_for_folder(title);
  if (folder) return std::move(*folder);
  if (folder.error().code != ERROR_CANCELLED && !loop_.ended()) {
    kLog.warn("choix d'un dossier impossible : {}", folder.error().text());
  }
  return std::nullopt;
}

}  // namespace nimbrale::platform

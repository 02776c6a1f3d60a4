#include "platform/src/desktop/opener.h"

#include <windows.h>
// After windows.h, which they need.
#include <shellapi.h>
#include <shlobj.h>

#include <string>

#include "platform/src/desktop/windows/com.h"
#include "platform/src/system/file_system.h"
#include "platform/src/system/windows/call.h"
#include "platform/src/system/windows/wide.h"

namespace nimbrale::platform {
namespace {

using ItemList = ComMemory<ITEMIDLIST>;

SystemResult<void> execute(SHELLEXECUTEINFOW request) {
  const ComApartment apartment;
  request.cbSize = sizeof request;
  // The calling thread may have no message loop, and the caller reports failures itself.
  request.fMask |= SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
  request.nShow = SW_SHOWNORMAL;
  return check(ShellExecuteExW(&request));
}

// The calling thread must be in an apartment.
SystemResult<ItemList> find_item(const Path& path) {
  PIDLIST_ABSOLUTE item = nullptr;
  TRY(check_com(SHParseDisplayName(shell_path(path).c_str(), nullptr, &item, 0, nullptr)));
  return ItemList(item);
}

// Never by its bare name: asked for the folder "Devis", the shell may run "Devis.exe".
SystemResult<void> open_folder(const Path& folder) {
  const ComApartment apartment;
  const auto item = find_item(folder);
  if (item && execute({.fMask = SEE_MASK_IDLIST, .lpIDList = item->get()})) return {};
  return execute({.fMask = SEE_MASK_CLASSNAME,
                  .lpVerb = L"explore",
                  .lpFile = shell_path(folder).c_str(),
                  .lpClass = L"folder"});
}

SystemResult<void> select_in_folder(const Path& file) {
  const ComApartment apartment;
  const auto item = TRY(find_item(file));
  return check_com(SHOpenFolderAndSelectItems(item.get(), 0, nullptr, 0));
}

class ShellOpener final : public Opener {
 public:
  SystemResult<void> open_url(std::string_view url) override {
    return execute({.lpFile = to_wide(url).c_str()});
  }

  // Given a name that is not there, the shell would look for a program of that name.
  SystemResult<void> open_path(const Path& path) override {
    if (TRY(file_info(path)).type == FileType::Directory) return open_folder(path);
    return execute({.lpFile = shell_path(path).c_str()});
  }

  SystemResult<void> reveal_file(const Path& file) override {
    if (select_in_folder(file)) return {};
    return open_folder(file.parent().value_or(file));
  }
};

}  // namespace

std::unique_ptr<Opener> make_opener() { return std::make_unique<ShellOpener>(); }

}  // namespace nimbrale::platform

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

SystemResult<void> execute(SHELLEXECUTEINFOW request) {
  const ComApartment apartment;
  request.cbSize = sizeof request;
  // The calling thread may have no message loop, and the caller reports failures itself.
  request.fMask |= SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
  request.nShow = SW_SHOWNORMAL;
  return check(ShellExecuteExW(&request));
}

// The class keeps the shell from running "Devis.exe" when it is asked for the folder "Devis".
SystemResult<void> open_folder(const Path& folder) {
  const std::wstring name = shell_path(folder);
  SHELLEXECUTEINFOW request{
      .fMask = SEE_MASK_CLASSNAME, .lpFile = name.c_str(), .lpClass = L"folder"};
  if (execute(request)) return {};
  request.lpVerb = L"explore";
  return execute(request);
}

SystemResult<void> select_in_folder(const Path& file) {
  const ComApartment apartment;
  PIDLIST_ABSOLUTE item = nullptr;
  TRY(check_com(SHParseDisplayName(shell_path(file).c_str(), nullptr, &item, 0, nullptr)));
  const ComMemory<void> owner(item);
  return check_com(SHOpenFolderAndSelectItems(item, 0, nullptr, 0));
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

/*
 * Describes the disk to tests as Windows has it, allowing for Wine where that differs.
 */
#include "platform/testing/disk.h"

#include <windows.h>

#include "platform/src/system/file_system.h"
#include "platform/src/system/windows/call.h"
#include "platform/src/system/windows/extended_path.h"
#include "platform/src/system/windows/wide.h"

namespace nimbrale::platform::test {

const bool kCaseSensitiveNames = false;

bool make_link(const Path& link, const Path& target) {
  constexpr DWORD kEvenUnprivileged = 0x2;
  // Windows has separate links for files and folders, so a folder must exist before the link to it
  // is made.
  const DWORD kind = is_directory(target) ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0;
  CreateSymbolicLinkW(extended_path(link).c_str(), to_wide(target.bytes()).c_str(),
                      kind | kEvenUnprivileged);
  // Wine reports success and makes nothing.
  const auto made = link_info(link);
  return made && made->type == FileType::Link;
}

bool runs_under_wine() {
  // Wine's ntdll.dll exports this function and that of Windows does not.
  return find_system_function<const char*()>(L"ntdll.dll", "wine_get_version") != nullptr;
}

// D800 is the first half of a surrogate pair, here without its second.
std::string non_unicode_name() { return from_wide(L"caf\xD800.txt"); }

std::optional<Path> full_disk_file() { return std::nullopt; }

}  // namespace nimbrale::platform::test

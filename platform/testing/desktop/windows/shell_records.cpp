/*
 * Reads registry values of the current user, and shortcut files through the shell's own COM
 * objects. Both go through buffers of 2048 characters.
 */
#include "platform/testing/desktop/windows/shell_records.h"

#include <shlobj.h>

#include <array>
#include <cstring>
#include <stdexcept>

#include "platform/src/desktop/windows/com.h"
#include "platform/src/system/windows/wide.h"
#include "tests/support/expect.h"

namespace nimbrale::platform::test {
namespace {

using Buffer = std::array<wchar_t, 2048>;

}  // namespace

std::optional<RegistryValue> read_registry_value(std::string_view key, std::string_view name) {
  Buffer data{};
  // In bytes, not characters: 4096 here. A larger value makes the call fail, and so throws below.
  DWORD size = sizeof data;
  DWORD type = REG_NONE;
  // Without RRF_NOEXPAND, variables in the text would come back already replaced, and the two text
  // types could not be told apart.
  const LSTATUS status =
      RegGetValueW(HKEY_CURRENT_USER, to_wide(key).c_str(), to_wide(name).c_str(),
                   RRF_RT_ANY | RRF_NOEXPAND, &type, data.data(), &size);
  if (status == ERROR_FILE_NOT_FOUND) return std::nullopt;
  if (status != ERROR_SUCCESS) throw std::runtime_error(SystemError::from_code(status).text());
  if (type == REG_SZ) return from_wide(data.data());
  if (type == REG_EXPAND_SZ) return ExpandableText{from_wide(data.data())};
  if (type != REG_DWORD) throw std::runtime_error("a registry value of an unexpected type");
  std::uint32_t number = 0;
  // A number fills only the first four bytes of the buffer.
  std::memcpy(&number, data.data(), sizeof number);
  return number;
}

// Any failure to open the key counts as its absence.
bool registry_key_exists(std::string_view key) {
  HKEY opened = nullptr;
  if (RegOpenKeyW(HKEY_CURRENT_USER, to_wide(key).c_str(), &opened) != ERROR_SUCCESS) return false;
  RegCloseKey(opened);
  return true;
}

Shortcut read_shortcut(const Path& link) {
  // Declared before the pointers, so that they release their objects before the apartment ends.
  const ComApartment apartment;
  ComPtr<IShellLinkW> shortcut;
  ComPtr<IPersistFile> file;
  must(check_com(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                  IID_PPV_ARGS(shortcut.GetAddressOf()))));
  // The same object seen through another interface: loading the file through it fills `shortcut`.
  must(check_com(shortcut->QueryInterface(IID_PPV_ARGS(file.GetAddressOf()))));
  must(check_com(file->Load(shell_path(link).c_str(), STGM_READ)));

  Buffer target{};
  Buffer description{};
  // The raw path keeps environment variables as they were stored.
  must(check_com(shortcut->GetPath(target.data(), target.size(), nullptr, SLGP_RAWPATH)));
  must(check_com(shortcut->GetDescription(description.data(), description.size())));
  return {.target = Path(from_wide(target.data())), .description = from_wide(description.data())};
}

}  // namespace nimbrale::platform::test

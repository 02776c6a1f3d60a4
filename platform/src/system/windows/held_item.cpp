#include "platform/src/system/held_item.h"

#include <aclapi.h>
#include <sddl.h>

#include <cstddef>
#include <cstring>
#include <vector>

#include "platform/src/system/windows/call.h"
#include "platform/src/system/windows/extended_path.h"
#include "platform/src/system/windows/handle.h"
#include "platform/src/system/windows/privilege.h"
#include "platform/src/system/windows/security.h"
#include "platform/src/system/windows/wide.h"

namespace nimbrale::platform {
namespace {

// Full control for the system and the administrators, passed on to all that the folder will hold,
// and nothing taken from the folder above. No owner is named: the creator's default is the
// administrators for the service, and naming them would fail in a console without elevation.
constexpr wchar_t kSystemOnly[] = L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";

SystemError from_status(DWORD status) { return SystemError::from_code(static_cast<int>(status)); }

class HeldHandle final : public HeldItem {
 public:
  explicit HeldHandle(Handle handle) : handle_(std::move(handle)) {}

  SystemResult<HeldFacts> facts() override {
    FILE_ATTRIBUTE_TAG_INFO tag{};
    TRY(check(GetFileInformationByHandleEx(handle_.get(), FileAttributeTagInfo, &tag, sizeof tag)));
    HeldFacts facts;
    if ((tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
      facts.type = FileType::Link;
    } else if ((tag.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      facts.type = FileType::Directory;
    } else {
      facts.type = FileType::File;
    }

    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const DWORD status = GetSecurityInfo(handle_.get(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION,
                                         &owner, nullptr, nullptr, nullptr, &descriptor);
    if (status != ERROR_SUCCESS) return fail(from_status(status));
    const LocalMemory held(descriptor, LocalFree);
    wchar_t* text = nullptr;
    TRY(check(ConvertSidToStringSidW(owner, &text)));
    const LocalMemory owner_text(text, LocalFree);
    facts.owner_id = from_wide(text);
    facts.owned_by_system = IsWellKnownSid(owner, WinLocalSystemSid) != FALSE ||
                            IsWellKnownSid(owner, WinBuiltinAdministratorsSid) != FALSE;
    return facts;
  }

  // Not SetSecurityInfo: it would carry the new list down to all that the folder holds, by path.
  SystemResult<void> keep_to_system() override {
    const LocalMemory descriptor = TRY(security_descriptor(kSystemOnly));
    return check(SetKernelObjectSecurity(
        handle_.get(), DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
        descriptor.get()));
  }

  SystemResult<void> rename_to(const Path& destination) override {
    const std::wstring name = extended_path(destination);
    const std::size_t name_bytes = name.size() * sizeof(wchar_t);
    std::vector<std::byte> room(offsetof(FILE_RENAME_INFO, FileName) + name_bytes +
                                sizeof(wchar_t));
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(room.data());
    rename->ReplaceIfExists = FALSE;
    rename->RootDirectory = nullptr;
    rename->FileNameLength = static_cast<DWORD>(name_bytes);
    std::memcpy(rename->FileName, name.data(), name_bytes);
    return check(SetFileInformationByHandle(handle_.get(), FileRenameInfo, rename,
                                            static_cast<DWORD>(room.size())));
  }

 private:
  Handle handle_;
};

}  // namespace

// Without FILE_SHARE_DELETE, neither a handle opened before with the right to rename it nor one
// opened later can move the item away while it is held.
SystemResult<std::unique_ptr<HeldItem>> hold_item(const Path& path) {
  const EnabledPrivilege backup(SE_BACKUP_NAME);
  const EnabledPrivilege restore(SE_RESTORE_NAME);
  const std::wstring name = extended_path(path);
  Handle opened(CreateFileW(name.c_str(), READ_CONTROL | WRITE_DAC | DELETE | FILE_READ_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!opened) return fail(last_error_on(name));
  return std::make_unique<HeldHandle>(std::move(opened));
}

SystemResult<HeldFacts> read_facts(const Path& path) {
  const EnabledPrivilege backup(SE_BACKUP_NAME);
  const std::wstring name = extended_path(path);
  Handle opened(CreateFileW(name.c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!opened) return fail(last_error_on(name));
  return HeldHandle(std::move(opened)).facts();
}

SystemResult<void> create_system_folder(const Path& path) {
  const LocalMemory descriptor = TRY(security_descriptor(kSystemOnly));
  SECURITY_ATTRIBUTES attributes{.nLength = sizeof(SECURITY_ATTRIBUTES),
                                 .lpSecurityDescriptor = descriptor.get(),
                                 .bInheritHandle = FALSE};
  return check(CreateDirectoryW(extended_path(path).c_str(), &attributes));
}

}  // namespace nimbrale::platform

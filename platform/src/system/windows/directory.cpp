#include "platform/src/system/directory.h"

#include <cstddef>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/src/system/directory_hook.h"
#include "platform/src/system/path_syntax.h"
#include "platform/src/system/windows/call.h"
#include "platform/src/system/windows/extended_path.h"
#include "platform/src/system/windows/file_facts.h"
#include "platform/src/system/windows/file_native.h"
#include "platform/src/system/windows/list_handle.h"
#include "platform/src/system/windows/open.h"
#include "platform/src/system/windows/open_relative.h"
#include "platform/src/system/windows/wide.h"

namespace nimbrale::platform {
namespace {

using Kind = SystemError::Kind;

constexpr ACCESS_MASK kDirectoryAccess = FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES;
constexpr ULONG kAnyType = 0;
constexpr auto kFileDispositionInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(21);
constexpr DWORD kReparsePointEncountered = 4395;
constexpr DWORD kDirectoryNotSupported = 336;

SystemError error_of_kind(DWORD code, Kind kind) {
  SystemError error = SystemError::from_code(static_cast<int>(code));
  error.kind = kind;
  return error;
}

/// A name of this directory: never "..", never a path that would lead elsewhere.
SystemResult<std::wstring> child_name(std::string_view name) {
  if (!is_plain_name(name)) return fail(SystemError::from_code(ERROR_INVALID_NAME));
  return to_wide(name);
}

SystemResult<FileFacts> facts_of_item(const Handle& item) { return read_facts(item.get()); }

/// FILE_OPEN_REPARSE_POINT opens a junction as the directory that it seems to be.
SystemResult<void> check_not_link(const Handle& opened) {
  const FileFacts facts = TRY(read_kind(opened.get()));
  if (facts.info().type == FileType::Link) {
    return fail(error_of_kind(kReparsePointEncountered, Kind::Link));
  }
  return {};
}

SystemResult<Handle> refuse_link(Handle opened) {
  TRY(check_not_link(opened));
  return opened;
}

SystemResult<FileInfo> info_of_child(HANDLE parent, const std::wstring& name) {
  const Handle item = TRY(open_relative(parent, name, FILE_READ_ATTRIBUTES, FILE_OPEN, kAnyType));
  return facts_of_item(item).map(&FileFacts::info);
}

SystemResult<Handle> open_child_directory(HANDLE parent, const std::wstring& name) {
  auto opened = open_relative(parent, name, kDirectoryAccess, FILE_OPEN, FILE_DIRECTORY_FILE);
  if (!opened && opened.error().kind == Kind::NotADirectory) {
    // A link to a file is a file too: only the item itself tells them apart.
    const auto info = info_of_child(parent, name);
    if (info && info->type == FileType::Link) opened.error().kind = Kind::Link;
  }
  if (!opened) return fail(opened.error());
  return refuse_link(std::move(*opened));
}

/// Opened with write access to the disposition, for the calls that act on a child by its handle.
SystemResult<Handle> open_child_to_change(HANDLE parent, std::string_view name,
                                          ACCESS_MASK access) {
  const std::wstring child = TRY(child_name(name));
  return open_relative(parent, child, access | FILE_READ_ATTRIBUTES, FILE_OPEN, kAnyType);
}

SystemResult<void> mark_for_deletion(const Handle& item) {
  // Gone from the directory at once, even while another program holds it open.
  FILE_DISPOSITION_INFO_EX posix{FILE_DISPOSITION_FLAG_DELETE |
                                 FILE_DISPOSITION_FLAG_POSIX_SEMANTICS};
  if (SetFileInformationByHandle(item.get(), kFileDispositionInfoEx, &posix, sizeof posix) !=
      FALSE) {
    return {};
  }
  if (!is_unsupported(GetLastError())) return fail(SystemError::last());
  FILE_DISPOSITION_INFO classic{TRUE};
  return check(
      SetFileInformationByHandle(item.get(), FileDispositionInfo, &classic, sizeof classic));
}

// The native call, which takes the new name as it is, relative to `directory`: the one of the
// Win32 layer makes a path of it under Wine.
SystemResult<void> rename_within(const Handle& item, HANDLE directory, const std::wstring& to) {
  const std::size_t bytes = to.size() * sizeof(wchar_t);
  const std::size_t size = sizeof(FILE_RENAME_INFO) + bytes;
  std::vector<std::max_align_t> storage(size / sizeof(std::max_align_t) + 1);
  auto* rename = new (storage.data()) FILE_RENAME_INFO{};
  rename->Flags = 0;  // Never replaces.
  rename->RootDirectory = directory;
  rename->FileNameLength = static_cast<DWORD>(bytes);
  std::memcpy(static_cast<void*>(rename->FileName), to.data(), bytes);
  IO_STATUS_BLOCK outcome{};
  const NTSTATUS status = NtSetInformationFile(item.get(), &outcome, rename,
                                               static_cast<ULONG>(size), FileRenameInformation);
  if (!NT_SUCCESS(status)) return fail(error_of_status(status));
  return {};
}

/// "C:\", "\\server\share" and their extended forms; not "C:", which is relative.
bool is_absolute_root(std::string_view root) {
  return !root.empty() && (path_syntax::kSeparators.find(root.back()) != std::string_view::npos ||
                           root.starts_with(R"(\\)") || root.starts_with("//"));
}

SystemResult<Handle> open_root_handle(const Path& root) {
  std::wstring name = extended_path(root);
  if (!name.ends_with(L'\\')) name += L'\\';
  Handle opened(CreateFileW(name.c_str(), kDirectoryAccess, kShareAll, nullptr, OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!opened) return fail(last_error_on(name));
  return refuse_link(std::move(opened));
}

}  // namespace

struct Directory::Native {
  explicit Native(Handle opened) : handle(std::move(opened)) {}

  Handle handle;
  std::mutex listing;

  [[nodiscard]] HANDLE get() const { return handle.get(); }
};

Directory::Directory(std::unique_ptr<Native> native, Path path)
    : native_(std::move(native)), path_(std::move(path)) {}
Directory::Directory(Directory&&) noexcept = default;
Directory& Directory::operator=(Directory&&) noexcept = default;
Directory::~Directory() = default;

SystemResult<Directory> Directory::open_root(const Path& root) {
  if (!is_absolute_root(root.bytes())) return fail(SystemError::from_code(ERROR_BAD_PATHNAME));
  directory_hook::before("open", root);
  Handle opened = TRY(open_root_handle(root));
  return Directory(std::make_unique<Native>(std::move(opened)), root);
}

SystemResult<Directory> Directory::open_directory(std::string_view name) const {
  const std::wstring child = TRY(child_name(name));
  directory_hook::before("open_directory", path_, name);
  Handle opened = TRY(open_child_directory(native_->get(), child));
  return Directory(std::make_unique<Native>(std::move(opened)), path_ / name);
}

SystemResult<void> Directory::create_directory(std::string_view name) const {
  const std::wstring child = TRY(child_name(name));
  directory_hook::before("create_directory", path_, name);
  return open_relative(native_->get(), child, FILE_LIST_DIRECTORY, FILE_CREATE, FILE_DIRECTORY_FILE)
      .map([](Handle) {});
}

SystemResult<void> Directory::list(const ChildVisitor& visit) const {
  directory_hook::before("list", path_);
  // From the start, whatever was listed before; one listing at a time, since the handle keeps the
  // position of its listing.
  const std::lock_guard listing(native_->listing);
  if (TRY(list_handle(native_->get(), true, visit))) return {};
  return fail(SystemError::from_code(ERROR_NOT_SUPPORTED));
}

SystemResult<FileInfo> Directory::child_info(std::string_view name) const {
  const std::wstring child = TRY(child_name(name));
  directory_hook::before("child_info", path_, name);
  return info_of_child(native_->get(), child);
}

SystemResult<File> Directory::open_file(std::string_view name) const {
  const std::wstring child = TRY(child_name(name));
  directory_hook::before("open_file", path_, name);
  Handle opened = TRY(open_relative(native_->get(), child, FILE_GENERIC_READ, FILE_OPEN,
                                    FILE_NON_DIRECTORY_FILE | FILE_SEQUENTIAL_ONLY));
  return refuse_link(std::move(opened)).map(File::Native::adopt);
}

SystemResult<File> Directory::create_new_file(std::string_view name) const {
  const std::wstring child = TRY(child_name(name));
  directory_hook::before("create_new_file", path_, name);
  return open_relative(native_->get(), child, FILE_GENERIC_WRITE | FILE_READ_ATTRIBUTES,
                       FILE_CREATE, FILE_NON_DIRECTORY_FILE)
      .map(File::Native::adopt);
}

SystemResult<void> Directory::remove_file(std::string_view name) const {
  directory_hook::before("remove_file", path_, name);
  const Handle item = TRY(open_child_to_change(native_->get(), name, DELETE));
  const FileInfo info = TRY(read_kind(item.get()).map(&FileFacts::info));
  if (info.type == FileType::Directory) {
    return fail(error_of_kind(kDirectoryNotSupported, Kind::IsADirectory));
  }
  return mark_for_deletion(item);
}

SystemResult<void> Directory::move_without_replacing(std::string_view from,
                                                     std::string_view to) const {
  const std::wstring new_name = TRY(child_name(to));
  directory_hook::before("move_without_replacing", path_, from);
  const Handle item = TRY(open_child_to_change(native_->get(), from, DELETE));
  return rename_within(item, native_->get(), new_name);
}

SystemResult<void> Directory::set_mtime(std::string_view name, std::int64_t unix_secs) const {
  const auto ticks = ticks_of(unix_secs);
  if (!ticks) return fail(SystemError::from_code(ERROR_INVALID_PARAMETER));
  directory_hook::before("set_mtime", path_, name);
  const Handle item = TRY(open_child_to_change(native_->get(), name, FILE_WRITE_ATTRIBUTES));
  TRY(check_not_link(item));
  FILE_BASIC_INFO times{};  // Zero leaves a time as it is.
  times.LastWriteTime.QuadPart = *ticks;
  return check(SetFileInformationByHandle(item.get(), FileBasicInfo, &times, sizeof times));
}

}  // namespace nimbrale::platform

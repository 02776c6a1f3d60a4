#include "platform/src/system/file_system.h"

#include "platform/src/system/windows/call.h"
#include "platform/src/system/windows/file_facts.h"
#include "platform/src/system/windows/open.h"

namespace nimbrale::platform {
namespace {

SystemResult<FileFacts> facts_at(const Path& path, DWORD flags) {
  const Handle item = TRY(open_existing(path, FILE_READ_ATTRIBUTES, flags));
  return read_facts(item.get());
}

template <class Call>
SystemResult<void> call_on(const Path& path, Call call) {
  const std::wstring name = extended_path(path);
  if (call(name.c_str()) == FALSE) return fail(last_error_on(name));
  return {};
}

SystemResult<void> move(const Path& from, const Path& to, DWORD flags) {
  const std::wstring source = extended_path(from);
  return call_on(to, [&](const wchar_t* target) {
    return MoveFileExW(source.c_str(), target, flags | MOVEFILE_WRITE_THROUGH);
  });
}

bool is_directory_link(const Path& path) {
  const auto facts = facts_at(path, FILE_FLAG_OPEN_REPARSE_POINT);
  return facts && facts->info().type == FileType::Link &&
         (facts->attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

SystemResult<FileInfo> file_info(const Path& path) {
  return facts_at(path, 0).map(&FileFacts::info);
}

SystemResult<FileInfo> link_info(const Path& path) {
  return facts_at(path, FILE_FLAG_OPEN_REPARSE_POINT).map(&FileFacts::info);
}

SystemResult<Path> canonical_path(const Path& path) {
  const Handle item = TRY(open_existing(path, FILE_READ_ATTRIBUTES));
  const auto final_name = [&](wchar_t* buffer, DWORD capacity) {
    return GetFinalPathNameByHandleW(item.get(), buffer, capacity, VOLUME_NAME_DOS);
  };
  return fetch_text(final_name).map(without_extended_prefix);
}

SystemResult<void> create_directory(const Path& path) {
  return call_on(path, [](const wchar_t* name) { return CreateDirectoryW(name, nullptr); });
}

SystemResult<void> remove_file(const Path& path) {
  auto removed = call_on(path, DeleteFileW);
  if (!removed && is_directory_link(path)) return remove_empty_directory(path);
  return removed;
}

SystemResult<void> remove_empty_directory(const Path& path) {
  return call_on(path, RemoveDirectoryW);
}

SystemResult<void> move_replacing(const Path& from, const Path& to) {
  return move(from, to, MOVEFILE_REPLACE_EXISTING);
}

SystemResult<void> move_without_replacing(const Path& from, const Path& to) {
  return move(from, to, 0);
}

SystemResult<void> set_local_mtime(const Path& path, std::int64_t unix_secs) {
  const auto ticks = ticks_of(unix_secs);
  if (!ticks) return fail(SystemError::from_code(ERROR_INVALID_PARAMETER));
  const FILETIME time{static_cast<DWORD>(*ticks), static_cast<DWORD>(*ticks >> 32)};
  const Handle item = TRY(open_existing(path, FILE_WRITE_ATTRIBUTES));
  return check(SetFileTime(item.get(), nullptr, nullptr, &time));
}

}  // namespace nimbrale::platform

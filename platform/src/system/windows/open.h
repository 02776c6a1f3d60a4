#pragma once

#include "platform/src/system/error.h"
#include "platform/src/system/path.h"
#include "platform/src/system/windows/extended_path.h"
#include "platform/src/system/windows/handle.h"

namespace nimbrale::platform {

/// A backup must never stand in the way of the user's own programs.
inline constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

/// With full sharing.
inline SystemResult<Handle> open_shared(const Path& path, DWORD access, DWORD disposition,
                                        DWORD flags) {
  const std::wstring name = extended_path(path);
  Handle opened(CreateFileW(name.c_str(), access, kShareAll, nullptr, disposition, flags, nullptr));
  if (!opened) return fail(last_error_on(name));
  return opened;
}

/// A file or a directory. Backup semantics let the backup privilege prevail over access rights.
inline SystemResult<Handle> open_existing(const Path& path, DWORD access, DWORD flags = 0) {
  return open_shared(path, access, OPEN_EXISTING, flags | FILE_FLAG_BACKUP_SEMANTICS);
}

}  // namespace nimbrale::platform

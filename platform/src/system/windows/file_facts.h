#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>

#include "platform/src/system/file_system.h"

namespace nimbrale::platform {

/// What Windows says of an item, be it in a listing or through a handle.
struct FileFacts {
  DWORD attributes = 0;
  DWORD reparse_tag = 0;  ///< Means something only with FILE_ATTRIBUTE_REPARSE_POINT.
  std::int64_t size = 0;
  std::int64_t write_ticks = 0;  ///< Tenths of a microsecond since 1601.

  [[nodiscard]] FileInfo info() const;
};

/// Of an item opened with at least FILE_READ_ATTRIBUTES.
SystemResult<FileFacts> read_facts(HANDLE item);

/// Its attributes and reparse tag only, which is all that tells its type.
SystemResult<FileFacts> read_kind(HANDLE item);

/// None for a time that Windows cannot hold.
std::optional<std::int64_t> ticks_of(std::int64_t unix_secs);

inline std::int64_t from_halves(DWORD high, DWORD low) {
  return static_cast<std::int64_t>(std::uint64_t{high} << 32 | low);
}

/// From WIN32_FIND_DATAW or BY_HANDLE_FILE_INFORMATION, whose members have the same names.
template <class Record>
FileFacts facts_of(const Record& record, DWORD reparse_tag) {
  return {record.dwFileAttributes, reparse_tag,
          from_halves(record.nFileSizeHigh, record.nFileSizeLow),
          from_halves(record.ftLastWriteTime.dwHighDateTime, record.ftLastWriteTime.dwLowDateTime)};
}

}  // namespace nimbrale::platform

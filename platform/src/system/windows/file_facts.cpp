#include "platform/src/system/windows/file_facts.h"

#include <limits>

#include "platform/src/system/windows/call.h"

namespace nimbrale::platform {
namespace {

constexpr std::int64_t kSecondsBefore1970 = 11'644'473'600;
constexpr std::int64_t kTicksPerSecond = 10'000'000;
constexpr std::int64_t kNanosecondsPerTick = 100;
constexpr std::int64_t kLargest = std::numeric_limits<std::int64_t>::max();

constexpr DWORD kRecallOnOpen = 0x40000;
constexpr DWORD kRecallOnDataAccess = 0x400000;
constexpr DWORD kCloudOnly = FILE_ATTRIBUTE_OFFLINE | kRecallOnOpen | kRecallOnDataAccess;

std::int64_t nanoseconds_of(std::int64_t ticks) {
  constexpr std::int64_t kTicksBefore1970 = kSecondsBefore1970 * kTicksPerSecond;
  if (ticks < kTicksBefore1970) return 0;
  const std::int64_t since_1970 = ticks - kTicksBefore1970;
  return since_1970 > kLargest / kNanosecondsPerTick ? kLargest : since_1970 * kNanosecondsPerTick;
}

// Other reparse points (deduplicated files, those of cloud programs) hold content of their own.
FileType type_of(const FileFacts& facts) {
  if ((facts.attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
      IsReparseTagNameSurrogate(facts.reparse_tag)) {
    return FileType::Link;
  }
  return (facts.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? FileType::Directory : FileType::File;
}

}  // namespace

FileInfo FileFacts::info() const {
  const FileType type = type_of(*this);
  const bool is_file = type == FileType::File;
  return {.type = type,
          .size = is_file ? static_cast<std::uint64_t>(size) : 0,
          .mtime_ns = nanoseconds_of(write_ticks),
          .cloud_only = is_file && (attributes & kCloudOnly) != 0};
}

// Not GetFileInformationByHandle: it asks for the name too, which Wine cannot give once a parent
// of the item was renamed.
SystemResult<FileFacts> read_facts(HANDLE item) {
  FILE_BASIC_INFO basic{};
  TRY(check(GetFileInformationByHandleEx(item, FileBasicInfo, &basic, sizeof basic)));
  FILE_STANDARD_INFO standard{};
  TRY(check(GetFileInformationByHandleEx(item, FileStandardInfo, &standard, sizeof standard)));
  FILE_ATTRIBUTE_TAG_INFO tag{};
  if ((basic.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    TRY(check(GetFileInformationByHandleEx(item, FileAttributeTagInfo, &tag, sizeof tag)));
  }
  return FileFacts{basic.FileAttributes, tag.ReparseTag, standard.EndOfFile.QuadPart,
                   basic.LastWriteTime.QuadPart};
}

SystemResult<FileFacts> read_kind(HANDLE item) {
  FILE_ATTRIBUTE_TAG_INFO tag{};
  TRY(check(GetFileInformationByHandleEx(item, FileAttributeTagInfo, &tag, sizeof tag)));
  return FileFacts{.attributes = tag.FileAttributes, .reparse_tag = tag.ReparseTag};
}

std::optional<std::int64_t> ticks_of(std::int64_t unix_secs) {
  if (unix_secs <= -kSecondsBefore1970 ||
      unix_secs > kLargest / kTicksPerSecond - kSecondsBefore1970) {
    return std::nullopt;
  }
  return (unix_secs + kSecondsBefore1970) * kTicksPerSecond;
}

}  // namespace nimbrale::platform

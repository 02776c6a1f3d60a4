/*
 * Opens an item by a counted name relative to a directory handle through NtCreateFile, and turns a
 * failed NTSTATUS into a SystemError. The native call reports through its status, not the last
 * error, so `error_of_status` works from that value alone.
 */
#include "platform/src/system/windows/open_relative.h"

#include <cstdint>
#include <limits>

#include "platform/src/system/windows/open.h"

namespace nimbrale::platform {
namespace {

constexpr auto kFileIsADirectory = static_cast<NTSTATUS>(0xC00000BA);
constexpr auto kNotADirectory = static_cast<NTSTATUS>(0xC0000103);
constexpr auto kReparsePointEncountered = static_cast<NTSTATUS>(0xC000050B);
constexpr auto kStoppedOnSymlink = static_cast<NTSTATUS>(0x80000603);

}  // namespace

SystemResult<Handle> open_relative(HANDLE directory, std::wstring_view name, ACCESS_MASK access,
                                   ULONG disposition, ULONG options) {
  // The name's byte length must fit a USHORT: 32767 units make 65534 bytes, but 32768 would wrap
  // to 0, the empty name that opens `directory` itself.
  constexpr std::size_t kLongest = std::numeric_limits<USHORT>::max() / sizeof(wchar_t);
  if (name.size() > kLongest) return fail(SystemError::from_code(ERROR_FILENAME_EXCED_RANGE));
  const auto bytes = static_cast<USHORT>(name.size() * sizeof(wchar_t));
  UNICODE_STRING object_name{bytes, bytes, const_cast<wchar_t*>(name.data())};
  OBJECT_ATTRIBUTES attributes{};
  InitializeObjectAttributes(&attributes, &object_name, OBJ_CASE_INSENSITIVE, directory, nullptr);
  IO_STATUS_BLOCK outcome{};
  HANDLE opened = nullptr;
  // Synchronous I/O needs SYNCHRONIZE in the access mask, hence its addition below.
  constexpr ULONG kAlways =
      FILE_SYNCHRONOUS_IO_NONALERT | FILE_OPEN_FOR_BACKUP_INTENT | FILE_OPEN_REPARSE_POINT;
  const NTSTATUS status =
      NtCreateFile(&opened, access | SYNCHRONIZE, &attributes, &outcome, nullptr,
                   FILE_ATTRIBUTE_NORMAL, kShareAll, disposition, options | kAlways, nullptr, 0);
  if (!NT_SUCCESS(status)) return fail(error_of_status(status));
  return Handle(opened);
}

SystemError error_of_status(NTSTATUS status) {
  using Kind = SystemError::Kind;
  // The Win32 code can lose the distinction, since a status for a directory becomes plain "access
  // denied"; the kind is therefore set from the status.
  SystemError error = SystemError::from_code(static_cast<int>(RtlNtStatusToDosError(status)));
  switch (status) {
    case kReparsePointEncountered:
    case kStoppedOnSymlink:
      error.kind = Kind::Link;
      break;
    case kNotADirectory:
      error.kind = Kind::NotADirectory;
      break;
    case kFileIsADirectory:
      error.kind = Kind::IsADirectory;
      break;
    default:
      break;
  }
  return error;
}

}  // namespace nimbrale::platform

#pragma once

#include <windows.h>
#include <winternl.h>

#include <string_view>

#include "platform/src/system/error.h"
#include "platform/src/system/windows/handle.h"

// Opening by a name relative to an open directory, which only the native call offers.
namespace nimbrale::platform {

/// The item `name` of `directory`, or `directory` itself again for an empty name. With full
/// sharing, synchronous, with backup semantics; a link or junction is opened itself, never
/// followed. `disposition` and `options` as for NtCreateFile (FILE_OPEN, FILE_DIRECTORY_FILE…).
SystemResult<Handle> open_relative(HANDLE directory, std::wstring_view name, ACCESS_MASK access,
                                   ULONG disposition, ULONG options);

/// From what a native call returned.
SystemError error_of_status(NTSTATUS status);

}  // namespace nimbrale::platform

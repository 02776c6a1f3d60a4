#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "platform/src/system/error.h"

// The calling conventions that Win32 functions share.
namespace nimbrale::platform {

/// The text of a call that fills a buffer and gives the length, or at least `capacity` when the
/// buffer is too small, or 0 with a last error.
SystemResult<std::string> fetch_text(
    const std::function<DWORD(wchar_t* buffer, DWORD capacity)>& call);

/// What the system says of an error code; empty when it has no text for it.
std::string system_message(DWORD code);

/// For the calls that return a BOOL and leave a last error.
inline SystemResult<void> check(BOOL succeeded) {
  if (succeeded == FALSE) return fail(SystemError::last());
  return {};
}

/// The codes by which a file system or Wine says that it lacks a call or a kind of information.
inline bool is_unsupported(DWORD code) {
  return code == ERROR_INVALID_PARAMETER || code == ERROR_INVALID_LEVEL ||
         code == ERROR_INVALID_FUNCTION || code == ERROR_NOT_SUPPORTED ||
         code == ERROR_CALL_NOT_IMPLEMENTED;
}

/// A function that only some versions of Windows have; null when this one has not.
template <class Function>
Function* find_system_function(const wchar_t* library, const char* name) {
  HMODULE module = LoadLibraryExW(library, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (module == nullptr) return nullptr;
  return reinterpret_cast<Function*>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace nimbrale::platform

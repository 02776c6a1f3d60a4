#pragma once

#include <windows.h>

#include <winhttp.h>

#include <memory>

#include "platform/src/system/http.h"

namespace nimbrale::platform::http {

struct CloseInternetHandle {
  void operator()(HINTERNET handle) const { WinHttpCloseHandle(handle); }
};
using InternetHandle = std::unique_ptr<void, CloseInternetHandle>;

/// The error is a Windows error code.
template <class T>
using WinHttpResult = Result<T, DWORD>;

WinHttpResult<void> check(BOOL succeeded);
WinHttpResult<InternetHandle> own(HINTERNET opened);

template <class Value>
WinHttpResult<void> set_option(const InternetHandle& handle, DWORD option, Value value) {
  return check(WinHttpSetOption(handle.get(), option, &value, sizeof value));
}

HttpError winhttp_error(DWORD code);

}  // namespace nimbrale::platform::http

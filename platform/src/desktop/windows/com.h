#pragma once

#include <objbase.h>
#include <windows.h>
#include <wrl/client.h>

#include <memory>
#include <string>

#include "platform/src/system/error.h"
#include "platform/src/system/path.h"
#include "platform/src/system/windows/wide.h"

namespace nimbrale::platform {

using Microsoft::WRL::ComPtr;

/// Keeps the calling thread in a single-threaded apartment, as the shell and the web view demand.
class ComApartment {
 public:
  ComApartment();
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;
  ~ComApartment();

 private:
  bool entered_;
};

struct ComFree {
  void operator()(void* memory) const { CoTaskMemFree(memory); }
};

/// Memory that a COM call has handed over.
template <class T>
using ComMemory = std::unique_ptr<T, ComFree>;

SystemError com_error(HRESULT status);
SystemResult<void> check_com(HRESULT status);

/// The string that `get(LPWSTR*)` hands over.
template <class Getter>
SystemResult<std::string> take_com_text(Getter get) {
  LPWSTR text = nullptr;
  const HRESULT status = get(&text);
  const ComMemory<wchar_t> owner(text);
  TRY(check_com(status));
  return text != nullptr ? from_wide(text) : std::string();
}

/// The shell understands neither forward slashes nor the extended-length form.
std::wstring shell_path(const Path& path);

}  // namespace nimbrale::platform

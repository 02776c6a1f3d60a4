#include "platform/src/system/environment.h"

#include <windows.h>

#include <shellapi.h>

#include <memory>

#include "platform/src/system/windows/call.h"
#include "platform/src/system/windows/extended_path.h"
#include "platform/src/system/windows/wide.h"

namespace nimbrale::platform {

std::optional<Path> env_path(std::string_view name) {
  const std::wstring wide_name = to_wide(name);
  auto value = fetch_text([&](wchar_t* buffer, DWORD capacity) {
    return GetEnvironmentVariableW(wide_name.c_str(), buffer, capacity);
  });
  if (!value) return std::nullopt;
  return Path(std::move(*value));
}

std::vector<std::string> command_line_arguments() {
  int count = 0;
  const std::unique_ptr<wchar_t*, decltype(&LocalFree)> words(
      CommandLineToArgvW(GetCommandLineW(), &count), LocalFree);
  std::vector<std::string> arguments;
  for (int index = 1; words && index < count; ++index) {
    arguments.push_back(from_wide(words.get()[index]));
  }
  return arguments;
}

SystemResult<Path> executable_path() {
  const auto module_name = [](wchar_t* buffer, DWORD capacity) {
    return GetModuleFileNameW(nullptr, buffer, capacity);
  };
  return fetch_text(module_name).map(without_extended_prefix);
}

Path temporary_directory() {
  const auto chosen = [](wchar_t* buffer, DWORD capacity) {
    return GetTempPathW(capacity, buffer);
  };
  return Path(fetch_text(chosen).value_or(R"(C:\Windows\Temp)"));
}

}  // namespace nimbrale::platform

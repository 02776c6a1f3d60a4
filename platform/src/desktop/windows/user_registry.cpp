/*
 * Reads, writes and deletes values, and removes whole keys, in the current user's part of the
 * registry. The functions share no state: each hands its names over as wide text and turns the
 * returned status into a result. A missing value reads as an empty optional and deletes as a
 * success, so callers need not look first.
 */
#include "platform/src/desktop/windows/user_registry.h"

#include <windows.h>

#include "base/src/overloaded.h"
#include "platform/src/system/windows/wide.h"

namespace nimbrale::platform::user_registry {
namespace {

SystemResult<void> check_status(LSTATUS status) {
  if (status != ERROR_SUCCESS) return fail(SystemError::from_code(status));
  return {};
}

// Makes deletion repeatable: a value or key that is already gone counts as deleted.
SystemResult<void> check_deletion(LSTATUS status) {
  return check_status(status == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : status);
}

template <class Text>
SystemResult<std::optional<Text>> read(std::string_view key, std::string_view name, DWORD types) {
  constexpr DWORD kUnit = sizeof(typename Text::value_type);
  Text value;
  // A first guess in bytes, 520 for wide text. If it is too small, the call writes the needed size
  // here and the loop tries again, even when the value grows in between.
  DWORD size = MAX_PATH * kUnit;
  LSTATUS status = ERROR_MORE_DATA;
  while (status == ERROR_MORE_DATA) {
    // The extra unit covers what the division drops: 5 bytes of wide text need 5 / 2 + 1 = 3
    // units.
    value.resize(size / kUnit + 1);
    status = RegGetValueW(HKEY_CURRENT_USER, to_wide(key).c_str(), to_wide(name).c_str(), types,
                          nullptr, value.data(), &size);
  }
  if (status == ERROR_FILE_NOT_FOUND) return std::nullopt;
  TRY(check_status(status));
  // By now `size` is the number of bytes written, so this cuts off the unused rest.
  value.resize(size / kUnit);
  return value;
}

}  // namespace

SystemResult<std::optional<std::string>> read_text(std::string_view key, std::string_view name) {
  const auto text = TRY(read<std::wstring>(key, name, RRF_RT_REG_SZ));
  if (!text) return std::nullopt;
  return from_wide(text->c_str());  // Up to the null character, which is part of the value.
}

SystemResult<std::optional<std::string>> read_bytes(std::string_view key, std::string_view name) {
  return read<std::string>(key, name, RRF_RT_REG_BINARY);
}

SystemResult<void> set_value(std::string_view key, std::string_view name,
                             const RegistryValue& value) {
  const auto write = [&](DWORD type, const void* data, std::size_t size) {
    return check_status(RegSetKeyValueW(HKEY_CURRENT_USER, to_wide(key).c_str(),
                                        to_wide(name).c_str(), type, data,
                                        static_cast<DWORD>(size)));
  };
  const auto write_text = [&](DWORD type, std::string_view text) {
    const std::wstring wide = to_wide(text);
    // The registry counts bytes and expects the null character among them: "ab" is written as (2 +
    // 1) * 2 = 6.
    return write(type, wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
  };
  return std::visit(
      Overloaded{
          [&](const std::string& text) { return write_text(REG_SZ, text); },
          [&](const ExpandableText& text) { return write_text(REG_EXPAND_SZ, text.text); },
          [&](std::uint32_t number) { return write(REG_DWORD, &number, sizeof number); },
      },
      value);
}

SystemResult<void> delete_value(std::string_view key, std::string_view name) {
  return check_deletion(
      RegDeleteKeyValueW(HKEY_CURRENT_USER, to_wide(key).c_str(), to_wide(name).c_str()));
}

SystemResult<void> delete_key(std::string_view key) {
  // The empty name would stand for the whole of the user's registry.
  if (key.empty()) return check_status(ERROR_INVALID_PARAMETER);
  return check_deletion(RegDeleteTreeW(HKEY_CURRENT_USER, to_wide(key).c_str()));
}

}  // namespace nimbrale::platform::user_registry

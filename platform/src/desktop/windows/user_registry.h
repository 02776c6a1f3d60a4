#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/src/desktop/explorer.h"
#include "platform/src/system/error.h"

// Values under HKEY_CURRENT_USER, named as for `Explorer`. What is not there is no failure.
namespace nimbrale::platform::user_registry {

SystemResult<std::optional<std::string>> read_text(std::string_view key, std::string_view name);
SystemResult<std::optional<std::string>> read_bytes(std::string_view key, std::string_view name);

SystemResult<void> set_value(std::string_view key, std::string_view name,
                             const RegistryValue& value);
SystemResult<void> delete_value(std::string_view key, std::string_view name);
SystemResult<void> delete_key(std::string_view key);

}  // namespace nimbrale::platform::user_registry

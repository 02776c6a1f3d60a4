#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/src/desktop/explorer.h"
#include "platform/src/system/path.h"

// Reads back what a program wrote for the shell. Keys are named as for `Explorer`; failures throw.
namespace nimbrale::platform::test {

/// With its type and unexpanded; none when the key or the value is missing.
std::optional<RegistryValue> read_registry_value(std::string_view key, std::string_view name);
bool registry_key_exists(std::string_view key);

struct Shortcut {
  Path target;
  std::string description;
};

Shortcut read_shortcut(const Path& link);

}  // namespace nimbrale::platform::test

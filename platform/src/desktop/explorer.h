#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "platform/src/system/error.h"
#include "platform/src/system/path.h"

namespace nimbrale::platform {

/// A registry text in which the reader replaces "%Variable%".
struct ExpandableText {
  std::string text;

  bool operator==(const ExpandableText&) const = default;
};

/// REG_SZ, REG_EXPAND_SZ or REG_DWORD.
using RegistryValue = std::variant<std::string, ExpandableText, std::uint32_t>;

/// What it takes to put a folder of shortcuts into the Windows Explorer; usable from any thread.
/// A `key` lies under HKEY_CURRENT_USER, its parts joined by backslashes; the empty `name` is the
/// key's default value.
class Explorer {
 public:
  virtual ~Explorer() = default;

  /// Writes or replaces the shell link `link`. The target need not exist.
  virtual SystemResult<void> create_shortcut(const Path& target, const Path& link,
                                             std::string_view description) = 0;

  /// Creates the key and its parents when they are missing.
  virtual SystemResult<void> set_value(std::string_view key, std::string_view name,
                                       const RegistryValue& value) = 0;

  /// Deleting what is not there succeeds. A key goes with all its values and subkeys.
  virtual SystemResult<void> delete_value(std::string_view key, std::string_view name) = 0;
  virtual SystemResult<void> delete_key(std::string_view key) = 0;

  /// Has the shell read its records again.
  virtual void announce_change() = 0;
};

/// Null on Linux, which has no Explorer.
std::unique_ptr<Explorer> make_explorer();

}  // namespace nimbrale::platform

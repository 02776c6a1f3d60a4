#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace nimbrale {

/// The user and their space, in bytes.
struct AccountInfo {
  std::string display_name;
  std::string login;
  std::int64_t used = 0;
  std::optional<std::int64_t> total;  ///< None when the server sets no limit.
  std::optional<std::int64_t> free;

  friend bool operator==(const AccountInfo&, const AccountInfo&) = default;
};

}  // namespace nimbrale

#pragma once

#include <cstdint>
#include <optional>

#include "engine/src/dav/json_answer.h"

namespace nimbrale::dav {

/// The figures of the server's answer about the user, in bytes.
struct Quota {
  std::optional<std::int64_t> used;
  std::optional<std::int64_t> total;  ///< None when the space is unlimited.
  std::optional<std::int64_t> free;   ///< None without a total. May be negative.
};

Quota read_quota(const JsonAnswer& user);

}  // namespace nimbrale::dav

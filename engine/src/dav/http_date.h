#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace nimbrale::dav {

/// Unix seconds from any of HTTP's three date forms; none before 1970.
std::optional<std::int64_t> parse_http_date(std::string_view text);

}  // namespace nimbrale::dav

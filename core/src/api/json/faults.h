#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "core/src/api/json.h"

// The words for a value that is not what its reader expects. A string's content is never quoted.
namespace nimbrale::json {

std::string invalid_type(const Json& found, std::string_view expected);
std::string invalid_value(const Json& found, std::string_view expected);
std::string invalid_length(std::size_t length, std::string_view expected);
std::string missing_field(std::string_view name);
std::string duplicate_field(std::string_view name);
std::string unknown_variant(std::string_view found, std::span<const std::string_view> names);

}  // namespace nimbrale::json

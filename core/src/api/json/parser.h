#pragma once

#include <string>
#include <string_view>

#include "core/src/api/json.h"

namespace nimbrale::json {

/// As `parse_json`, except that a repeated key is left for the reader of the record to judge, since
/// only the keys that it knows matter: such a member holds a mark in place of its values.
TextResult<Json> parse_marking_repeats(std::string_view text);
bool is_repeated(const Json& member);

/// The fault, followed by the line and the column at which `read` ends.
std::string located(std::string_view fault, std::string_view read);

}  // namespace nimbrale::json

#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

#include "base/src/result.h"

// Whoever holds a value includes <nlohmann/json.hpp>; headers make do with the declaration.
namespace nimbrale {

/// The members of an object are kept, and written, in the byte order of their names.
using Json = nlohmann::json;

/// Exactly one value between blanks, of bounded depth and without a repeated key. The error tells
/// the fault and ends with " at line L column C". Any bytes may be given.
TextResult<Json> parse_json(std::string_view text);

/// Compact, on one line. What is not valid UTF-8 is written as U+FFFD.
std::string json_text(const Json& value);

/// The error describes the mismatch: "invalid type: null, expected a string".
TextResult<std::int64_t> read_integer(const Json& value);
TextResult<std::string> read_string(const Json& value);
TextResult<bool> read_boolean(const Json& value);

}  // namespace nimbrale

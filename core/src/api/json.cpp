/*
 * Offers the JSON codecs as plain functions, to callers that need only the declaration of Json.
 */
#include "core/src/api/json.h"

#include "core/src/api/json/codec.h"

namespace nimbrale {

TextResult<Json> parse_json(std::string_view text) { return json::read_text<Json>(text); }

std::string json_text(const Json& value) {
  // An indent of -1 keeps the text on one line, and `replace` stops dump from throwing on invalid
  // UTF-8.
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

TextResult<std::int64_t> read_integer(const Json& value) { return json::read<std::int64_t>(value); }
TextResult<std::string> read_string(const Json& value) { return json::read<std::string>(value); }
TextResult<bool> read_boolean(const Json& value) { return json::read<bool>(value); }

}  // namespace nimbrale

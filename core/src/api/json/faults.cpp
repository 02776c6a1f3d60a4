/*
 * Puts into words what a JSON reader found and what it expected. The texts carry no position;
 * `located` adds that afterwards.
 */
#include "core/src/api/json/faults.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

namespace nimbrale::json {
namespace {

std::string describe(const Json& value) {
  if (value.is_boolean()) return fmt::format("boolean `{}`", value.dump());
  // Also true for unsigned integers, so both kinds read alike.
  if (value.is_number_integer()) return fmt::format("integer `{}`", value.dump());
  if (value.is_number_float()) return fmt::format("floating point `{}`", value.dump());
  if (value.is_array()) return "sequence";
  if (value.is_object()) return "map";
  // What remains, such as null or a string, is told by its type name alone.
  return value.type_name();
}

}  // namespace

std::string invalid_type(const Json& found, std::string_view expected) {
  return fmt::format("invalid type: {}, expected {}", describe(found), expected);
}

std::string invalid_value(const Json& found, std::string_view expected) {
  return fmt::format("invalid value: {}, expected {}", describe(found), expected);
}

std::string invalid_length(std::size_t length, std::string_view expected) {
  return fmt::format("invalid length {}, expected {}", length, expected);
}

std::string missing_field(std::string_view name) { return fmt::format("missing field `{}`", name); }

std::string duplicate_field(std::string_view name) {
  return fmt::format("duplicate field `{}`", name);
}

std::string unknown_variant(std::string_view found, std::span<const std::string_view> names) {
  // The format supplies the outer backticks and the separators the inner ones. Two names give
  // "expected `a` or `b`", three give "expected one of `a`, `b`, `c`".
  const bool two = names.size() == 2;
  return fmt::format("unknown variant `{}`, expected {}`{}`", found, two ? "" : "one of ",
                     fmt::join(names, two ? "` or `" : "`, `"));
}

}  // namespace nimbrale::json

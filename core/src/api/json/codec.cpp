/*
 * Holds the codecs of plain values that are not templates, and the lookup of names in a fixed
 * list. Each reader checks the JSON type before it takes the value out, and reports a mismatch as
 * an error instead of letting the library throw.
 */
#include "core/src/api/json/codec.h"

#include <fmt/core.h>

#include <algorithm>
#include <cmath>

#include "base/src/unicode.h"

namespace nimbrale::json {
namespace {

// Walks depth first and stops at the first mark that the parser left for a repeated key. Calling
// key() is valid there because the parser puts marks only into objects, not into arrays.
TextResult<void> refuse_repeats(const Json& value) {
  if (!value.is_structured()) return {};
  for (auto member = value.begin(); member != value.end(); ++member) {
    if (is_repeated(*member)) return fail(duplicate_field(member.key()));
    TRY(refuse_repeats(*member));
  }
  return {};
}

}  // namespace

TextResult<std::size_t> find_variant(std::string_view name,
                                     std::span<const std::string_view> names) {
  const auto found = std::find(names.begin(), names.end(), name);
  if (found == names.end()) return fail(unknown_variant(name, names));
  return static_cast<std::size_t>(found - names.begin());
}

TextResult<std::size_t> read_enumerator(const Json& value,
                                        std::span<const std::string_view> names) {
  if (value.is_string()) return find_variant(value.get<std::string>(), names);
  if (!value.is_object()) return fail(invalid_type(value, "string or map"));
  if (value.size() != 1) return fail(invalid_value(value, "map with a single key"));
  // The name is judged before its content, so `{"x":1}` with an unknown `x` is told as an unknown
  // variant.
  const std::size_t place = TRY(find_variant(value.begin().key(), names));
  if (!value.front().is_null()) return fail(invalid_type(value.front(), "null"));
  return place;
}

std::string integer_fault(const Json& found, bool is_signed, std::size_t bytes) {
  const std::string type = fmt::format("{}{}", is_signed ? 'i' : 'u', bytes * 8);
  // An integer beyond 64 bits is parsed as a floating-point number.
  const bool huge = found.is_number_float() && std::abs(found.get<double>()) >= 0x1p63;
  // The right kind but out of range is an invalid value: 300 for one unsigned byte gives "invalid
  // value: integer `300`, expected u8". 1.5 is an invalid type, whereas 2^64, parsed as floating
  // point, counts as an integer again.
  return found.is_number_integer() || huge ? invalid_value(found, type) : invalid_type(found, type);
}

TextResult<Json> Codec<Json>::read(const Json& value) {
  TRY(refuse_repeats(value));
  return value;
}

TextResult<bool> Codec<bool>::read(const Json& value) {
  if (!value.is_boolean()) return fail(invalid_type(value, "a boolean"));
  return value.get<bool>();
}

TextResult<Json> Codec<std::string>::write(const std::string& text) {
  return Json(lossy_utf8(text));
}

TextResult<std::string> Codec<std::string>::read(const Json& value) {
  if (!value.is_string()) return fail(invalid_type(value, "a string"));
  return value.get<std::string>();
}

TextResult<Json> Codec<platform::Path>::write(const platform::Path& path) {
  // Checked here because json_text would later replace the bad bytes without an error.
  if (!is_valid_utf8(path.bytes())) return fail("path contains invalid UTF-8 characters");
  return Json(path.bytes());
}

TextResult<platform::Path> Codec<platform::Path>::read(const Json& value) {
  return platform::Path(TRY(json::read<std::string>(value)));
}

}  // namespace nimbrale::json

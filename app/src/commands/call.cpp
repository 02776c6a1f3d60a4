/*
 * Reads named arguments out of a page call, giving the command bodies a typed value or a finished
 * rejection text.
 */
#include "app/src/commands/call.h"

#include <fmt/core.h>

namespace nimbrale {
namespace {

template <class T>
TextResult<T> decode(const Call& call, const char* key, TextResult<T> (*read)(const Json&)) {
  // On JSON that is not an object `find` gives end(), so a call with null arguments ends as a
  // missing key.
  const auto member = call.arguments.find(key);
  TextResult<T> value =
      member != call.arguments.end()
          ? read(*member)
          : fail(fmt::format("command {} missing required key {}", call.command, key));
  // A missing key gets wrapped as well: "invalid args `id` for command `trash`: command trash
  // missing required key id".
  if (value) return value;
  return fail(
      fmt::format("invalid args `{}` for command `{}`: {}", key, call.command, value.error()));
}

}  // namespace

TextResult<std::int64_t> Call::integer(const char* key) const {
  return decode(*this, key, read_integer);
}

TextResult<std::string> Call::string(const char* key) const {
  return decode(*this, key, read_string);
}

TextResult<bool> Call::boolean(const char* key) const { return decode(*this, key, read_boolean); }

}  // namespace nimbrale

/*
 * Derives the codec of a record from a single list of its fields. `field` pairs a name with a
 * writer and a reader for one member, `record` gathers these into a constant, and Codec<T> loops
 * over them in both directions. Each member goes back through json::write or json::read, so
 * records, lists and optional values can nest. The first fault ends the work, and a partly filled
 * record is not handed out.
 */
#pragma once

#include <fmt/core.h>

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "core/src/api/json/codec.h"

// A record's JSON form is declared once, for both directions:
//
//     template <>
//     constexpr auto kForm<Point> = record<Point>("Point", field<&Point::x>("x"), ...);
namespace nimbrale::json {

// The null pointer marks a type without a form, which is what HasForm tests. A specialisation has
// to come before the first use of the type's codec.
template <class T>
constexpr auto kForm = nullptr;

template <class T>
concept HasForm = !std::is_null_pointer_v<decltype(kForm<T>)>;

template <class T>
inline constexpr bool kIsOptional = false;
template <class T>
inline constexpr bool kIsOptional<std::optional<T>> = true;

template <class T>
struct Field {
  // A view, not a copy: the name has to outlive the form, as a literal does.
  std::string_view name;
  // Plain function pointers let members of different types share one array.
  TextResult<Json> (*write)(const T& record) = nullptr;
  TextResult<void> (*read)(const Json& value, T& record) = nullptr;
  bool required_in_object = true;
  // An array has no names, so even an optional member needs its place there, if only as null,
  // unless even_absent_from_array is used.
  bool required_in_array = true;

  [[nodiscard]] constexpr Field even_absent_from_array() const {
    return {name, write, read, required_in_object, false};
  }
};

template <class T, std::size_t Count>
struct Record {
  std::string_view name;
  std::array<Field<T>, Count> fields;
  bool reads_array = false;

  /// Also read from an array of the fields' values, in order.
  [[nodiscard]] constexpr Record or_array() const { return {name, fields, true}; }
};

template <class T, class... Fields>
constexpr auto record(std::string_view name, Fields... fields) {
  return Record<T, sizeof...(fields)>{name, {fields...}};
}

namespace detail {

// Member is a template argument so that the lambdas capture nothing and convert to function
// pointers. The unnamed parameter only serves to deduce T and Value.
template <auto Member, class T, class Value>
constexpr Field<T> make_field(std::string_view name, Value T::*) {
  const auto write_member = [](const T& record) { return json::write(record.*Member); };
  const auto read_member = [](const Json& value, T& record) -> TextResult<void> {
    record.*Member = TRY(json::read<Value>(value));
    return {};
  };
  return {name, write_member, read_member, !kIsOptional<Value>};
}

// A wrong value is told before a missing member. Unknown members are skipped.
template <class T>
TextResult<void> read_members(const Json& object, std::span<const Field<T>> fields, T& record) {
  const Field<T>* first_missing = nullptr;
  for (const Field<T>& field : fields) {
    if (const auto member = object.find(field.name); member != object.end()) {
      // Comes before the read, since the mark holds no value and the field's reader could not tell
      // that the key was repeated.
      if (is_repeated(*member)) return fail(duplicate_field(field.name));
      TRY(field.read(*member, record));
    } else if (field.required_in_object && first_missing == nullptr) {
      first_missing = &field;
    }
  }
  // With `id` and `count` both required as numbers, `{"count":"x"}` tells of the string, and only
  // `{"count":1}` tells of the missing `id`.
  if (first_missing != nullptr) return fail(missing_field(first_missing->name));
  return {};
}

template <class T>
TextResult<void> read_elements(const Json& array, std::span<const Field<T>> fields, T& record) {
  for (std::size_t place = 0; place < fields.size(); ++place) {
    if (place < array.size()) {
      TRY(fields[place].read(array[place], record));
    } else if (fields[place].required_in_array) {
      // Three required fields and an array of two fail at the third place with "invalid length 2".
      return fail(invalid_length(
          place, fmt::format("struct {} with {} elements", kForm<T>.name, fields.size())));
    }
  }
  // Surplus elements are counted only after the known ones were read, so a wrong value among those
  // is told first.
  if (array.size() > fields.size()) {
    return fail(invalid_length(array.size(), "fewer elements in array"));
  }
  return {};
}

}  // namespace detail

/// An optional member may be absent from the object; it is always written, as null when empty.
template <auto Member>
constexpr auto field(std::string_view name) {
  return detail::make_field<Member>(name, Member);
}

template <HasForm T>
struct Codec<T> {
  static TextResult<Json> write(const T& record) {
    Json object = Json::object();
    for (const Field<T>& field : kForm<T>.fields) {
      Json value = TRY(field.write(record));
      object.emplace(field.name, std::move(value));
    }
    return object;
  }

  static TextResult<T> read(const Json& value) {
    // Value-initialised, so that an optional member absent from the input stays empty.
    T record{};
    if (value.is_object()) {
      TRY(detail::read_members<T>(value, kForm<T>.fields, record));
    } else if (value.is_array() && kForm<T>.reads_array) {
      TRY(detail::read_elements<T>(value, kForm<T>.fields, record));
    } else {
      return fail(invalid_type(value, fmt::format("struct {}", kForm<T>.name)));
    }
    return record;
  }
};

/// The members in the order of the fields, which a `Json` would sort. For records without a path.
template <HasForm T>
std::string text_in_field_order(const T& record) {
  std::string members;
  for (const Field<T>& field : kForm<T>.fields) {
    // The name is put between quotes without escaping, so it must hold no character that JSON
    // escapes. value() relies on every field being written without a failure.
    members += fmt::format("{}\"{}\":{}", members.empty() ? "" : ",", field.name,
                           json_text(field.write(record).value()));
  }
  return "{" + members + "}";
}

}  // namespace nimbrale::json

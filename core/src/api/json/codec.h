#pragma once

#include <concepts>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/src/text.h"
#include "core/src/api/json.h"
#include "core/src/api/json/faults.h"
#include "core/src/api/json/parser.h"
#include "platform/src/system/path.h"

// The JSON form of plain values. That of records is in record.h.
namespace nimbrale::json {

/// A specialisation has `TextResult<Json> write(const T&)`, `TextResult<T> read(const Json&)`, or
/// both.
template <class T>
struct Codec;

template <class T>
TextResult<Json> write(const T& value) {
  return Codec<T>::write(value);
}

template <class T>
TextResult<T> read(const Json& value) {
  return Codec<T>::read(value);
}

/// The error ends with the position at which the reading stopped.
template <class T>
TextResult<T> read_text(std::string_view text) {
  const Json value = TRY(parse_marking_repeats(text));
  return read<T>(value).map_error(
      [&](const std::string& fault) { return located(fault, trim_end(text, " \t\r\n")); });
}

/// The place among `names` of a value that is one of them, or an object that maps one to null.
TextResult<std::size_t> read_enumerator(const Json& value, std::span<const std::string_view> names);

/// The place of `name` among `names`.
TextResult<std::size_t> find_variant(std::string_view name,
                                     std::span<const std::string_view> names);

/// Any value without a repeated key.
template <>
struct Codec<Json> {
  static TextResult<Json> read(const Json& value);
};

template <>
struct Codec<bool> {
  static TextResult<Json> write(bool value) { return Json(value); }
  static TextResult<bool> read(const Json& value);
};

template <>
struct Codec<std::string> {
  static TextResult<Json> write(const std::string& text);
  static TextResult<std::string> read(const Json& value);
};

/// Unlike a text, a path is never mended: it would name another item.
template <>
struct Codec<platform::Path> {
  static TextResult<Json> write(const platform::Path& path);
  static TextResult<platform::Path> read(const Json& value);
};

std::string integer_fault(const Json& found, bool is_signed, std::size_t bytes);

template <std::integral T>
struct Codec<T> {
  static TextResult<Json> write(T value) { return Json(value); }

  static TextResult<T> read(const Json& value) {
    const bool fits = value.is_number_unsigned() ? std::in_range<T>(value.get<std::uint64_t>())
                                                 : value.is_number_integer() &&
                                                       std::in_range<T>(value.get<std::int64_t>());
    if (!fits) return fail(integer_fault(value, std::is_signed_v<T>, sizeof(T)));
    return value.get<T>();
  }
};

template <class T>
struct Codec<std::optional<T>> {
  static TextResult<Json> write(const std::optional<T>& value) {
    if (!value) return Json();
    return json::write(*value);
  }

  static TextResult<std::optional<T>> read(const Json& value) {
    if (value.is_null()) return std::optional<T>();
    return json::read<T>(value).map([](T&& item) { return std::optional<T>(std::move(item)); });
  }
};

template <class T>
struct Codec<std::vector<T>> {
  static TextResult<Json> write(const std::vector<T>& items) {
    Json array = Json::array();
    for (const T& item : items) array.push_back(TRY(json::write(item)));
    return array;
  }

  static TextResult<std::vector<T>> read(const Json& value) {
    if (!value.is_array()) return fail(invalid_type(value, "a sequence"));
    std::vector<T> items;
    for (const Json& item : value) items.push_back(TRY(json::read<T>(item)));
    return items;
  }
};

template <class T>
struct Codec<std::pair<T, T>> {
  static TextResult<Json> write(const std::pair<T, T>& pair) {
    return json::write(std::vector<T>{pair.first, pair.second});
  }

  static TextResult<std::pair<T, T>> read(const Json& value) {
    const auto items = TRY(json::read<std::vector<T>>(value));
    if (items.size() != 2) return fail(invalid_length(items.size(), "a pair"));
    return std::pair(items[0], items[1]);
  }
};

}  // namespace nimbrale::json

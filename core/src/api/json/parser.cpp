#include "core/src/api/json/parser.h"

#include <fmt/core.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <vector>

namespace nimbrale::json {
namespace {

// Copying, comparing and writing a value are recursive.
constexpr std::size_t kDeepestNesting = 128;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Builds the value from the library's events, and words its faults. The library's own messages
// are never passed on: they quote the input, which may hold a secret.
class Builder {
 public:
  explicit Builder(std::string_view text) : text_(text) {}

  TextResult<Json> build() && {
    if (!Json::sax_parse(text_, this)) return fail(std::move(fault_));
    return std::move(*root_);
  }

  bool null() { return add(nullptr); }
  bool boolean(bool value) { return add(value); }
  bool number_integer(std::int64_t value) { return add(value); }
  bool number_unsigned(std::uint64_t value) { return add(value); }
  bool number_float(double value, const std::string& /*digits*/) { return add(value); }
  bool string(std::string& value) { return add(std::move(value)); }
  static bool binary(Json::binary_t& /*value*/) { return false; }
  bool start_object(std::size_t /*size*/) { return open(Json::object()); }
  bool start_array(std::size_t /*size*/) { return open(Json::array()); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }

  bool key(std::string& name) {
    open_.back().key = std::move(name);
    return true;
  }

  bool parse_error(std::size_t position, const std::string& /*token*/,
                   const Json::exception& error) {
    fault_ = located(describe(position > text_.size(), error.what()), text_.substr(0, position));
    return false;
  }

 private:
  struct Container {
    Json value;
    std::string key;  ///< Of the member to come.
  };

  bool add(Json value) {
    if (open_.empty()) {
      root_.emplace(std::move(value));
    } else if (Container& parent = open_.back(); parent.value.is_array()) {
      parent.value.push_back(std::move(value));
    } else if (parent.value.contains(parent.key)) {
      parent.value[parent.key] = Json(Json::value_t::discarded);
    } else {
      parent.value[parent.key] = std::move(value);
    }
    return true;
  }

  bool open(Json container) {
    if (open_.size() == kDeepestNesting) {
      fault_ = located("recursion limit exceeded", text_.substr(0, text_.find('\n')));
      return false;
    }
    open_.push_back({std::move(container), {}});
    return true;
  }

  bool close() {
    Json complete = std::move(open_.back().value);
    open_.pop_back();
    return add(std::move(complete));
  }

  [[nodiscard]] std::string_view describe(bool at_end, std::string_view diagnosis) const {
    if (root_) return "trailing characters";
    const bool in_string = diagnosis.find("- invalid string") != std::string_view::npos;
    if (!at_end) return in_string ? "invalid string" : "syntax error";
    if (in_string) return "EOF while parsing a string";
    if (open_.empty()) return "EOF while parsing a value";
    return open_.back().value.is_array() ? "EOF while parsing a list"
                                         : "EOF while parsing an object";
  }

  std::string_view text_;
  std::vector<Container> open_;
  std::optional<Json> root_;
  std::string fault_;
};

}  // namespace

TextResult<Json> parse_marking_repeats(std::string_view text) {
  // The library would skip the mark, and take a NUL for the end of the text. It refuses any other
  // control character wherever it stands.
  if (text.starts_with(kByteOrderMark)) return fail(located("syntax error", text.substr(0, 1)));
  std::string without_nul(text);
  std::replace(without_nul.begin(), without_nul.end(), '\0', '\x01');
  return Builder(without_nul).build();
}

bool is_repeated(const Json& member) { return member.is_discarded(); }

std::string located(std::string_view fault, std::string_view read) {
  const auto line = std::count(read.begin(), read.end(), '\n') + 1;
  const std::size_t line_start = read.rfind('\n') + 1;
  return fmt::format("{} at line {} column {}", fault, line, read.size() - line_start);
}

}  // namespace nimbrale::json

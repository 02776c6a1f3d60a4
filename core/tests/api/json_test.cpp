/*
 * Pins down the JSON layer from both ends: what the reader accepts, how it words its faults, and
 * the text that the writer yields. Faults are compared as text, so a change of wording fails here.
 */
#include "core/src/api/json.h"

#include <gmock/gmock.h>

#include <nlohmann/json.hpp>

#include "tests/support/expect.h"

namespace nimbrale {
namespace {

using namespace std::string_literals;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

TEST(JsonReader, TellsEachFaultAndWhereItStopped) {
  // The column counts what was read on the line: `{"a":1` stops at 6, and `2,` after the line feed
  // at 2. The s suffix keeps the NUL inside the text; without it the literal would end at `{}`,
  // which is valid.
  const std::pair<std::string, std::string> cases[] = {
      {"", "EOF while parsing a value at line 1 column 0"},
      {R"({"a":1)", "EOF while parsing an object at line 1 column 6"},
      {"[1,\n2,", "EOF while parsing a list at line 2 column 2"},
      {R"({"a":"bc)", "EOF while parsing a string at line 1 column 8"},
      {"{} x", "trailing characters at line 1 column 4"},
      {"{}\0{}"s, "trailing characters at line 1 column 3"},
      {"\xEF\xBB\xBF{}", "syntax error at line 1"},
      {"[1,]", "syntax error at line 1 column 4"},
      {"1e999", "syntax error at line 1"},
      {"\"\xFF\"", "invalid string at line 1"},
      {R"("\ud800 ")", "invalid string at line 1"},
      {R"([{"a":{"b":1,"b":1}}])", "duplicate field `b` at line 1"},
      {std::string(500'000, '[') + std::string(500'000, ']'), "recursion limit exceeded at line 1"},
  };
  for (const auto& [text, fault] : cases) {
    // Only the start is compared, as some cases leave the column open. The cut keeps a million
    // brackets out of a failure's output.
    EXPECT_THAT(must_fail(parse_json(text)), StartsWith(fault)) << text.substr(0, 40);
  }
}

TEST(JsonReader, NeverQuotesAStringThatMayBeASecret) {
  EXPECT_THAT(must_fail(parse_json(R"({"token":"s3cret)")), Not(HasSubstr("s3cret")));
  EXPECT_EQ(must_fail(read_integer("s3cret")), "invalid type: string, expected i64");
}

TEST(JsonReader, TakesOnlyWholeNumbersInRangeForIntegers) {
  const auto integer = [](std::string_view text) { return read_integer(must(parse_json(text))); };
  EXPECT_EQ(must(integer("-9223372036854775808")), INT64_MIN);
  EXPECT_EQ(must(integer(" 9223372036854775807\r\n")), INT64_MAX);
  // The first is one above INT64_MAX, the second above UINT64_MAX too; both are faults of range,
  // not of type.
  for (const char* text : {"9223372036854775808", "99999999999999999999"}) {
    EXPECT_THAT(must_fail(integer(text)), StartsWith("invalid value: ")) << text;
  }
  for (const char* text : {"5.0", "1e2", "\"5\"", "true", "null", "[5]"}) {
    EXPECT_THAT(must_fail(integer(text)), StartsWith("invalid type: ")) << text;
  }
}

TEST(JsonWriter, WritesOneCompactLineWhateverTheTextHolds) {
  // Members come out sorted, the line feed and the quote escaped, and the stray byte FF as U+FFFD.
  EXPECT_EQ(json_text({{"b", "é\n\"\xFF"}, {"a", -1}}), R"({"a":-1,"b":"é\n\"�"})");
}

}  // namespace
}  // namespace nimbrale

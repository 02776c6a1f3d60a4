#include "base/src/text.h"

#include <gmock/gmock.h>

#include "base/src/calendar.h"
#include "base/src/encoding.h"
#include "base/src/unicode.h"

namespace nimbrale {
namespace {

using ::testing::ElementsAre;

TEST(Text, SplitsAndTrims) {
  EXPECT_THAT(split("/a//b/", "/"), ElementsAre("a", "b"));
  EXPECT_EQ(trim("///", "/"), "");
  EXPECT_EQ(trim("\"\"a\"b\"", "\""), "a\"b");
}

TEST(Text, ReadsWholeIntegersOnly) {
  EXPECT_EQ(parse_integer<std::uint64_t>("+0007"), 7U);
  EXPECT_EQ(parse_integer<std::int64_t>("-3"), -3);
  EXPECT_EQ(parse_integer<std::int64_t>("+-3"), std::nullopt);
  for (const char* text : {"", "+", "-1", "7a", " 7", "18446744073709551616"}) {
    EXPECT_EQ(parse_integer<std::uint64_t>(text), std::nullopt) << text;
  }
}

TEST(Unicode, ReplacesWhatIsNotText) {
  EXPECT_FALSE(is_valid_utf8("\xED\xA0\x80"));
  EXPECT_EQ(lossy_utf8("a\xFF-\xED\xA0\x80-\xC3"), "a\uFFFD-\uFFFD-\uFFFD");
  EXPECT_EQ(normalize_nfc("e\u0301\xFF"), "é\uFFFD");
}

TEST(Unicode, WorksOnCharactersNotBytes) {
  EXPECT_EQ(truncate_chars("éèàx", 3), "éèà");
  EXPECT_EQ(to_lower("ÉTÉ.TXT"), "été.txt");
  EXPECT_NE(to_lower("DESKTOP.İNİ"), "desktop.ini");
  EXPECT_EQ(trim_white_space("\u00A0 a é\u2003\r\n"), "a é");
  EXPECT_EQ(trim_white_space(" \t"), "");
}

TEST(Encoding, EncodesAndDecodes) {
  EXPECT_EQ(percent_encode("é a-b+c", "-"), "%C3%A9%20a-b%2Bc");
  EXPECT_EQ(percent_decode("%c3%A9 100% %4 %-1 %4g%"), "é 100% %4 %-1 %4g%");
  EXPECT_EQ(base64_encode("marie:é"), "bWFyaWU6w6k=");
  EXPECT_EQ(base64_encode("abcd"), "YWJjZA==");
}

TEST(Calendar, ConvertsBothWays) {
  const UtcTime moment{2023, 11, 14, 22, 13, 20};
  EXPECT_EQ(utc_from_unix(1'700'000'000), moment);
  EXPECT_EQ(unix_from_utc(moment), 1'700'000'000);
  EXPECT_EQ(utc_from_unix(-1), (UtcTime{1969, 12, 31, 23, 59, 59}));
}

}  // namespace
}  // namespace nimbrale

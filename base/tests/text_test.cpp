/*
 * Checks the byte-wise text helpers, the UTF-8 functions, percent and base64 encoding, and the
 * calendar conversions. Each test feeds literals straight to the functions and shares nothing with
 * the others.
 */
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
  // The plus is stripped only when no minus follows, so "+-3" is refused instead of read as -3.
  EXPECT_EQ(parse_integer<std::int64_t>("+-3"), std::nullopt);
  // The last text is 2^64, one more than the type holds.
  for (const char* text : {"", "+", "-1", "7a", " 7", "18446744073709551616"}) {
    EXPECT_EQ(parse_integer<std::uint64_t>(text), std::nullopt) << text;
  }
}

TEST(Unicode, ReplacesWhatIsNotText) {
  EXPECT_FALSE(is_valid_utf8("\xED\xA0\x80"));
  // The surrogate's three bytes give one U+FFFD, and so does a lead byte cut off by the end of the
  // text.
  EXPECT_EQ(lossy_utf8("a\xFF-\xED\xA0\x80-\xC3"), "a\uFFFD-\uFFFD-\uFFFD");
  EXPECT_EQ(normalize_nfc("e\u0301\xFF"), "é\uFFFD");
}

TEST(Unicode, TakesOnlyWellFormedSequencesAsText) {
  // Each sequence at the end and in the middle of a run of ASCII, which is read by words.
  const auto within = [](std::string_view sequence) {
    // Eight letters fill one word exactly, so the sequence starts right after the fast path; three
    // letters put its start inside the first word.
    return std::vector<std::string>{std::string(sequence), "abcdefgh" + std::string(sequence),
                                    "abc" + std::string(sequence) + "defghijk"};
  };
  for (const char* valid : {"\u0080", "\u07FF", "\u0800", "\uD7FF", "\uE000", "\uFFFF",
                            "\U00010000", "\U0010FFFF", "é", ""}) {
    for (const std::string& text : within(valid)) EXPECT_TRUE(is_valid_utf8(text)) << text;
  }
  for (const char* invalid :
       {"\x80", "\xBF", "\xC0\x80", "\xC1\xBF", "\xE0\x9F\xBF", "\xED\xA0\x80", "\xED\xBF\xBF",
        "\xF0\x8F\xBF\xBF", "\xF4\x90\x80\x80", "\xF5\x80\x80\x80", "\xFF", "\xC3", "\xE2\x82",
        "\xF0\x9F\x98", "\xC3\x28", "\xE2\x28\xA1", "\xF0\x9F\x28\x80"}) {
    for (const std::string& text : within(invalid)) EXPECT_FALSE(is_valid_utf8(text)) << text;
  }
}

TEST(Unicode, WorksOnCharactersNotBytes) {
  EXPECT_EQ(truncate_chars("éèàx", 3), "éèà");
  EXPECT_EQ(to_lower("ÉTÉ.TXT"), "été.txt");
  // The dotted capital becomes "i" followed by U+0307, so the two names stay apart.
  EXPECT_NE(to_lower("DESKTOP.İNİ"), "desktop.ini");
  EXPECT_EQ(trim_white_space("\u00A0 a é\u2003\r\n"), "a é");
  EXPECT_EQ(trim_white_space(" \t"), "");
}

TEST(Encoding, EncodesAndDecodes) {
  EXPECT_EQ(percent_encode("é a-b+c", "-"), "%C3%A9%20a-b%2Bc");
  // A percent sign without two hexadecimal digits after it stays as it is.
  EXPECT_EQ(percent_decode("%c3%A9 100% %4 %-1 %4g%"), "é 100% %4 %-1 %4g%");
  // Eight bytes leave two over after groups of three, hence one "="; four bytes leave one, hence
  // two.
  EXPECT_EQ(base64_encode("marie:é"), "bWFyaWU6w6k=");
  EXPECT_EQ(base64_encode("abcd"), "YWJjZA==");
}

TEST(Calendar, ConvertsBothWays) {
  const UtcTime moment{2023, 11, 14, 22, 13, 20};
  EXPECT_EQ(utc_from_unix(1'700'000'000), moment);
  EXPECT_EQ(unix_from_utc(moment), 1'700'000'000);
  // One second before the epoch belongs to the previous day, so the division into days must round
  // down, not towards zero.
  EXPECT_EQ(utc_from_unix(-1), (UtcTime{1969, 12, 31, 23, 59, 59}));
}

}  // namespace
}  // namespace nimbrale

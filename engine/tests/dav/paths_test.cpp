/*
 * Checks the helpers that cut, compare and convert slash-separated relative paths. They lead in
 * two directions: to a local path under a root, where some names are refused, and to
 * percent-encoded remote addresses and back.
 */
#include "engine/src/paths.h"

#include <gtest/gtest.h>

#include "tests/support/expect.h"

namespace nimbrale {
namespace {

TEST(Paths, JoinsAndSplitsAtSlashes) {
  // Only the outer slashes are trimmed, so a double slash inside survives.
  EXPECT_EQ(join_rel("/docs/", "/a/b/"), "docs/a/b");
  EXPECT_EQ(join_rel("", "x/"), "x");
  EXPECT_EQ(join_rel("a//b", ""), "a//b");
  EXPECT_EQ(remote_parent("a/b/c"), "a/b");
  // remote_parent and rel_name cut at the last slash, so a trailing slash counts as an empty last
  // name. last_segment skips trailing slashes instead.
  EXPECT_EQ(remote_parent("a/b/"), "a/b");
  EXPECT_EQ(remote_parent("top"), "");
  EXPECT_EQ(rel_name("a/b/"), "");
  EXPECT_EQ(last_segment("/uploads/u/id/12/"), "12");
  EXPECT_EQ(last_segment("///"), "");
}

TEST(Paths, IsWithinByWholeSegments) {
  // A path is within itself, and the empty prefix holds everything. Comparison is by segment and
  // case: "ab" is not within "a".
  const struct {
    const char* rel;
    const char* prefix;
    bool within;
  } cases[] = {{"a/b/c", "a", true}, {"a", "a", true},    {"x", "", true}, {"ab", "a", false},
               {"a", "a/b", false},  {"A/b", "a", false}, {"", "a", false}};
  for (const auto& c : cases) {
    EXPECT_EQ(rel_is_within(c.rel, c.prefix), c.within) << c.rel;
    EXPECT_EQ(rel_is_within_any(c.rel, {c.prefix, "other"}), c.within) << c.rel;
  }
}

TEST(Paths, NeverLeadsOutOfTheLocalRoot) {
  const platform::Path root("data");
  EXPECT_EQ(must(local_path_of(root, "/a//..b/")), root / "a" / "..b");
  EXPECT_EQ(must(local_path_of(root, "")), root);
  // The backslash is refused because Windows treats it as a separator. Names such as "..b" and
  // "..." remain ordinary.
  for (const char* rel : {"..", "a/../../b", "a/.", "a\\..\\..\\b"}) {
    EXPECT_FALSE(local_path_of(root, rel)) << rel;
  }
  EXPECT_TRUE(check_rel("a/..b/..."));
  EXPECT_EQ(must_fail(check_rel("a/../b")).text(), "« a/../b » : nom non pris en charge");
}

TEST(Paths, EncodesSegmentsAndDecodesToComposedText) {
  EXPECT_EQ(normalize_remote_path("/Mes documents//été/"), "Mes%20documents/%C3%A9t%C3%A9");
  EXPECT_EQ(normalize_remote_path("a~b_c-d.e+&?#%"), "a~b_c-d.e%2B%26%3F%23%25");
  // A plus sign stays a plus, and a percent sign without two digits is kept as it is. Bytes that
  // are not UTF-8 become U+FFFD.
  EXPECT_EQ(decode_href("/x/%c3%A9te%CC%81+100%"), "/x/été+100%");
  EXPECT_EQ(decode_href("%FF"), "\uFFFD");
}

}  // namespace
}  // namespace nimbrale

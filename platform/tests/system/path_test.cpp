/*
 * Checks that paths are split, joined and compared by components and not by characters, so that
 * doubled and trailing slashes make no difference, and that a plain name cannot lead out of its
 * folder.
 */
#include "platform/src/system/path.h"

#include <gmock/gmock.h>

namespace nimbrale::platform {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::Optional;

TEST(Path, SplitsIntoParentAndName) {
  struct Case {
    std::string path, parent, name;
  };
  // A lone relative name has an empty parent, and joining the two must give "a" and not "/a".
  for (const Case& c : {Case{"/a/b", "/a", "b"}, Case{"/a//b//", "/a", "b"}, Case{"/a", "/", "a"},
                        Case{"a", "", "a"}}) {
    EXPECT_EQ(Path(c.path).parent().value().bytes(), c.parent) << c.path;
    EXPECT_EQ(Path(c.path).file_name(), c.name) << c.path;
    EXPECT_TRUE(Path(c.parent) / c.name == Path(c.path)) << c.path;
  }
  EXPECT_FALSE(Path("/").parent());
  EXPECT_FALSE(Path().parent());
  EXPECT_EQ(Path("/").file_name(), "");
}

TEST(Path, ComparesWholeComponents) {
  const Path path("/docs/2026//devis/");
  EXPECT_THAT(path.below(Path("/docs/")), Optional(ElementsAre("2026", "devis")));
  EXPECT_THAT(path.below(Path("/docs/2026/devis")), Optional(IsEmpty()));
  // "/doc" is a prefix of the text but not of the components.
  for (const char* other : {"/doc", "/Docs", "docs", "", "/docs/2026/devis/a"}) {
    EXPECT_FALSE(path.starts_with(Path(other))) << other;
  }
  EXPECT_FALSE(path == Path("/docs"));
}

TEST(Path, PlainNamesStayInTheirFolder) {
  for (const char* name : {"été", "...", "fin. ", "nul"}) EXPECT_TRUE(is_plain_name(name)) << name;
  for (const char* name : {"", ".", "..", "a/b"}) EXPECT_FALSE(is_plain_name(name)) << name;
  // The length is given because a C string would end at the null and pass as "a".
  EXPECT_FALSE(is_plain_name(std::string_view("a\0b", 3)));
}

}  // namespace
}  // namespace nimbrale::platform

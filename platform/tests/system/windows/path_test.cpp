/*
 * Checks the Windows rules for paths: which prefixes are roots, how two paths compare, which names
 * are plain, and how the extended form and UTF-16 text are made. Most tests are tables of literal
 * paths; only the canonical form needs a real directory.
 */
#include <gtest/gtest.h>

#include "platform/src/system/file_system.h"
#include "platform/src/system/windows/extended_path.h"
#include "platform/src/system/windows/wide.h"
#include "tests/support/expect.h"
#include "tests/support/temp_dir.h"

namespace nimbrale::platform {
namespace {

TEST(WindowsPath, DrivesAndSharesAreRoots) {
  for (const char* root :
       {R"(C:\)", "C:/", R"(\\srv\docs)", R"(\\srv\docs\)", R"(\\?\C:\)", R"(\\?\UNC\srv\docs)"}) {
    // A root has no parent, and the parent of its direct child is the root again, in whichever
    // spelling it was given.
    EXPECT_FALSE(Path(root).parent()) << root;
    EXPECT_TRUE((Path(root) / "a").parent() == Path(root)) << root;
  }
  EXPECT_TRUE(Path("//srv/docs/a/b") == Path(R"(\\srv\docs\a\b\)"));
  // Names are compared whole: docs2 begins with the letters of docs but is another share.
  EXPECT_FALSE(Path(R"(\\srv\docs2\a)").starts_with(Path(R"(\\srv\docs)")));
  EXPECT_FALSE(Path(R"(C:\a)").starts_with(Path(R"(D:\)")));
}

TEST(WindowsPath, TheSystemsComparisonIgnoresCaseAndTheExtendedForm) {
  using Names = std::optional<std::vector<std::string_view>>;
  // The third value holds the names left below the ancestor, in the path's own case; nullopt means
  // that it does not lie below.
  const std::tuple<const char*, const char*, Names> cases[] = {
      {R"(C:\Users\Élodie\AppData)", R"(c:\USERS\éLODIE)", Names({"AppData"})},
      {R"(\\?\C:\Users\a)", "C:/users", Names({"a"})},
      {R"(\\?\UNC\srv\Docs\a)", R"(\\SRV\docs)", Names({"a"})},
      {R"(C:\Users\a)", R"(\\?\c:\)", Names({"Users", "a"})},
      {R"(C:\Users2\a)", R"(C:\Users)", std::nullopt},
      {R"(D:\a)", R"(C:\)", std::nullopt},
      {R"(\\srv\docs2\a)", R"(\\srv\docs)", std::nullopt},
  };
  for (const auto& [path, ancestor, names] : cases) {
    EXPECT_EQ(Path(path).below_for_system(Path(ancestor)), names) << path << " " << ancestor;
  }
  // Unlike below_for_system, starts_with tells users from Users.
  EXPECT_FALSE(Path(R"(C:\Users\a)").starts_with(Path(R"(C:\users)")));
}

TEST(WindowsPath, StreamsAndWildcardsAreNoPlainNames) {
  for (const char* name : {"a:b", "C:", R"(a\b)", "a*", "a?", "a\"", "<", ">", "|", "a\n"}) {
    EXPECT_FALSE(is_plain_name(name)) << name;
  }
}

TEST(WindowsPath, ExtendedFormResolvesDotsAndNothingElse) {
  // Windows does not normalize a path with the extended prefix, so the dots must be resolved
  // beforehand: C:/a//./b/../c/ loses the empty part, the dot and b. A final dot or space and a
  // name such as nul stay as given, and a .. at the root goes no higher.
  const std::pair<const char*, const char*> cases[] = {
      {R"(C:\)", R"(\\?\C:\)"},
      {"C:/a//./b/../c/", R"(\\?\C:\a\c)"},
      {R"(C:\..\a. \nul)", R"(\\?\C:\a. \nul)"},
      {R"(\\srv\docs)", R"(\\?\UNC\srv\docs\)"},
      {R"(//srv/docs/../../a.)", R"(\\?\UNC\srv\docs\a.)"},
      {R"(\\?\C:\a.)", R"(\\?\C:\a.)"},
      {R"(\\?\UNC\srv\docs\a)", R"(\\?\UNC\srv\docs\a)"},
  };
  for (const auto& [given, extended] : cases) {
    EXPECT_EQ(from_wide(extended_path(Path(given))), extended);
  }
  EXPECT_TRUE(extended_path(Path("a./nul")).ends_with(LR"(\a.\nul)"));
  EXPECT_EQ(without_extended_prefix(R"(\\?\UNC\srv\docs\a)").bytes(), R"(\\srv\docs\a)");
}

TEST(WindowsPath, CanonicalFormHasTheCaseOfTheDisk) {
  const TempDir dir;
  dir.mkdir("Été/Devis");
  EXPECT_EQ(must(canonical_path(dir.at("éTÉ/devis"))).bytes(), dir.at("Été/Devis").bytes());
  EXPECT_EQ(must(canonical_path(Path("c:/"))).bytes(), R"(C:\)");
}

TEST(Wide, KeepsPairedAndUnpairedSurrogates) {
  // A pair of surrogates becomes one four-byte character. A lone one, which a Windows file name
  // may contain, takes three bytes, so that the name survives the way there and back.
  const std::pair<std::wstring, std::string> cases[] = {
      {L"é€\xD83D\xDE00", "é€😀"},
      {L"a\xD800", "a\xED\xA0\x80"},
      {L"\xDFFF\xD800z", "\xED\xBF\xBF\xED\xA0\x80z"},
  };
  for (const auto& [wide, text] : cases) {
    EXPECT_EQ(from_wide(wide), text);
    EXPECT_EQ(to_wide(text), wide);
  }
}

}  // namespace
}  // namespace nimbrale::platform

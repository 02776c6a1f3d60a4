/*
 * Checks the start at logon and the opener through their interfaces alone, with no calls of one
 * system.
 */
#include <gtest/gtest.h>

#include "platform/src/desktop/autostart.h"
#include "platform/src/desktop/opener.h"
#include "tests/support/expect.h"
#include "tests/support/temp_dir.h"

namespace nimbrale::platform::test {
namespace {

TEST(Autostart, FollowsEachSwitchAndKnowsOnlyItsOwnCommand) {
  const auto autostart = make_autostart("Nimbrale essai", "--minimized");
  // Each state is set twice, so switching off what is off and on what is on must succeed too.
  for (const bool enabled : {false, false, true, true}) {
    must(autostart->set_enabled(enabled));
    EXPECT_EQ(must(autostart->is_enabled()), enabled);
  }
  // An entry of the same name with another argument is not its own.
  EXPECT_FALSE(must(make_autostart("Nimbrale essai", "--autre")->is_enabled()));

  must(autostart->set_enabled(false));
  EXPECT_FALSE(must(autostart->is_enabled()));
  // Following the program must not switch on a start that is off.
  must(autostart->follow_program());
  EXPECT_FALSE(must(autostart->is_enabled()));
}

TEST(Opener, FailsOnAMissingPathEvenBesideAProgramOfThatName) {
  const TempDir temp;
  // A shell may complete a bare name with a program's extension and run `Devis.bat` instead.
  temp.write("Devis.bat", "exit");
  EXPECT_EQ(must_fail(make_opener()->open_path(temp.at("Devis"))).kind,
            SystemError::Kind::NotFound);
}

}  // namespace
}  // namespace nimbrale::platform::test

/*
 * Sets a variable to awkward values and reads it back as text and as a path, then compares the
 * program's own path and arguments with what the test runner knows.
 */
#include "platform/src/system/environment.h"

#include <gtest/gtest.h>

#include "platform/src/system/file_system.h"
#include "platform/testing/disk.h"
#include "platform/testing/scoped_env.h"
#include "tests/support/expect.h"

namespace nimbrale::platform {
namespace {

constexpr const char* kName = "NIMBRALE_TEST_VARIABLE";

TEST(Environment, TellsEmptyFromAbsentAndTextFromPath) {
  // An empty value must come back as an empty string, not as absent, and 5000 characters must come
  // back uncut.
  for (const std::string& value : {std::string(), std::string("été"), std::string(5000, 'v')}) {
    const test::ScopedEnv set(kName, value);
    EXPECT_EQ(env_text(kName), value);
  }
  EXPECT_FALSE(env_path(kName));

  const test::ScopedEnv set(kName, test::non_unicode_name());
  // A value that is not Unicode has no text form, yet its bytes survive as a path.
  EXPECT_FALSE(env_text(kName));
  EXPECT_EQ(env_path(kName).value().bytes(), test::non_unicode_name());
}

TEST(Environment, KnowsTheProgramAndItsArguments) {
  const Path program = must(executable_path());
  EXPECT_TRUE(program.file_name().starts_with("platform_system_tests"));
  EXPECT_EQ(must(file_info(program)).type, FileType::File);

  auto given = testing::internal::GetArgvs();
  // Drops the program's own name, which command_line_arguments leaves out.
  given.erase(given.begin());
  EXPECT_EQ(command_line_arguments(), given);
}

}  // namespace
}  // namespace nimbrale::platform

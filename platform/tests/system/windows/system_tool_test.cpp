/*
 * Checks how arguments are quoted for a Windows command line, and how a system tool is found, run
 * and reported.
 */
#include "platform/src/system/windows/system_tool.h"

#include <gmock/gmock.h>

#include "platform/src/system/windows/command_line.h"
#include "tests/support/expect.h"

namespace nimbrale::platform {
namespace {

TEST(CommandLine, QuotesWhatAProgramWouldOtherwiseSplitOrLose) {
  // Backslashes are literal except before a quote: the last one of a quoted folder is doubled, or
  // it would escape the closing quote. An empty word needs quotes to remain an argument.
  const std::pair<std::string, std::wstring> cases[] = {
      {R"(C:\R&D\é\)", LR"(C:\R&D\é\)"},
      {"", LR"("")"},
      {"a\tb", L"\"a\tb\""},
      {R"(C:\mes données\)", LR"("C:\mes données\\")"},
      {R"(a\"b"c)", LR"("a\\\"b\"c")"},
  };
  for (const auto& [word, written] : cases) {
    EXPECT_EQ(command_line(Path(R"(C:\Program Files\a.exe)"), {word}),
              LR"("C:\Program Files\a.exe" )" + written);
  }
}

TEST(SystemTool, GivesTheExitCodeAndOnlyTheErrorOutput) {
  // The word fine goes to standard output and must not appear in the result; a nonzero exit code
  // is still an outcome, not an error.
  const ToolOutcome outcome =
      must(run_system_tool("cmd.exe", {"/c", "echo fine& echo refused>&2& exit 5"}));
  EXPECT_EQ(outcome.exit_code, 5U);
  EXPECT_EQ(outcome.error_output, "refused\r\n");
}

TEST(SystemTool, IsLookedForInTheSystemFolderOnly) {
  // A search would find this one, which lies beside the running program.
  EXPECT_EQ(must_fail(run_system_tool("platform_system_tests.exe", {"--help"})).kind,
            SystemError::Kind::NotFound);
}

}  // namespace
}  // namespace nimbrale::platform

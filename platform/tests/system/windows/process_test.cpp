/*
 * Checks that accented text written to the error stream shows as the same characters on a console
 * screen.
 */
#include "platform/src/system/process.h"

#include <gtest/gtest.h>

#include "platform/src/system/windows/handle.h"

namespace nimbrale::platform {
namespace {

[[noreturn]] void succeed_if_a_console_shows(std::string_view text, std::wstring_view expected) {
  // A process has at most one console, so the inherited one must go before a new one is made.
  FreeConsole();
  AllocConsole();
  const Handle screen(CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                                CONSOLE_TEXTMODE_BUFFER, nullptr));
  SetStdHandle(STD_ERROR_HANDLE, screen.get());
  write_error_stream(text);

  // Reads as many cells as the expected text has characters, from the top left corner; the line
  // break fills none.
  std::wstring shown(expected.size(), L'\0');
  DWORD count = 0;
  ReadConsoleOutputCharacterW(screen.get(), shown.data(), shown.size(), {0, 0}, &count);
  exit_process(shown == expected ? 0 : 1);
}

// In a process of its own, so that the other tests keep their console.
TEST(ErrorStreamDeathTest, IsLegibleInAConsole) {
  EXPECT_EXIT(succeed_if_a_console_shows("« démarré » à 5 €\n", L"« démarré » à 5 €"),
              testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace nimbrale::platform

/*
 * Sorts each call by whether its name holds a colon: those that do are answered here on the spot,
 * the others go to dispatch_command.
 */
#include "app/src/page/permissions.h"

#include "base/src/settings.h"

namespace nimbrale {
namespace {

bool names_a_facility(std::string_view command) {
  return command.find(':') != std::string_view::npos;
}

CommandResult run_core_command(const Shell& shell, const std::string& command) {
  if (command == "app:version") return Json(settings::kVersion);
  if (command == "window:size") {
    const platform::WindowSize size = shell.window.size();
    return Json{{"width", size.width}, {"height", size.height}};
  }
  // Also ends any other name with a colon, such as "window:hide", which dispatch_command therefore
  // never sees.
  return fail("Command " + command + " not allowed");
}

}  // namespace

void route_call(const Shell& shell, const Call& call) {
  if (names_a_facility(call.command)) {
    call.answer(run_core_command(shell, call.command));
  } else if (!dispatch_command(shell, call)) {
    call.answer(fail("Command " + call.command + " not found"));
  }
}

}  // namespace nimbrale

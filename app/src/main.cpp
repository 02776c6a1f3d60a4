#include <cstdlib>

#include "app/src/configuration.h"
#include "app/src/startup/application.h"
#include "app/src/startup/failure.h"
#include "app/src/startup/options.h"
#include "platform/src/system/environment.h"
#include "platform/src/system/process.h"
#include "platform/src/system/thread_names.h"

int main() {
  using namespace nimbrale;
  platform::publish_thread_names();

  const Launch launch{platform::executable_path(), platform::command_line_arguments()};
  const StartOptions options = read_start_options(launch);
  if (options.kind == Kind::Serveur && relaunch_elevated(launch, *platform::make_elevation())) {
    return EXIT_SUCCESS;
  }

  const auto desktop = platform::open_desktop();
  if (!desktop) return report_start_failure({.cause = desktop.error()});
  const auto autostart = platform::make_autostart(kProductName, kMinimizedArgument);
  const auto opener = platform::make_opener();
  const auto explorer = platform::make_explorer();

  Application application({**desktop, *autostart, *opener, explorer.get(), system_clock()},
                          options);
  const auto code = application.run();

  // A restore or a late engine may still be at work, and quitting must not wait for them: the
  // process ends with every object, static ones included, left standing for those threads.
  platform::exit_process(code ? *code : report_start_failure(code.error()));
}

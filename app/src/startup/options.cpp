/*
 * Settles the mode and the visibility of the start from the environment, the program's folder and
 * its arguments, and can hand over to an elevated copy.
 */
#include "app/src/startup/options.h"

#include <fmt/format.h>

#include <algorithm>

#include "app/src/configuration.h"
#include "platform/src/system/environment.h"
#include "platform/src/system/file_system.h"

namespace nimbrale {
namespace {

bool has_server_marker(const Launch& launch) {
  // Without a known program path there is no marker, and NBRL_MODE alone decides.
  const auto folder = launch.program ? launch.program->parent() : std::nullopt;
  return folder && platform::file_info(*folder / "serveur.mode");
}

}  // namespace

StartOptions read_start_options(const Launch& launch) {
  const bool server = platform::env_text("NBRL_MODE") == "serveur" || has_server_marker(launch);
  return {.kind = server ? Kind::Serveur : Kind::Poste,
          .minimized = std::ranges::count(launch.arguments, kMinimizedArgument) > 0};
}

bool relaunch_elevated(const Launch& launch, platform::Elevation& elevation) {
  // An elevated copy stops here, so it does not start yet another.
  if (elevation.is_administrator() || !launch.program) return false;
  return elevation.launch_elevated(*launch.program,
                                   fmt::to_string(fmt::join(launch.arguments, " ")));
}

}  // namespace nimbrale

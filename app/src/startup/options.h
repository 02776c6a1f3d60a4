#pragma once

#include <string>
#include <vector>

#include "core/src/api/state.h"
#include "platform/src/desktop/elevation.h"
#include "platform/src/system/error.h"

// What is decided before there is any window.
namespace nimbrale {

struct Launch {
  platform::SystemResult<platform::Path> program;
  std::vector<std::string> arguments;
};

struct StartOptions {
  Kind kind = Kind::Poste;
  bool minimized = false;
};

/// NBRL_MODE=serveur, or anything named "serveur.mode" beside the program, selects server mode.
StartOptions read_start_options(const Launch& launch);

/// Only administrators may read the service's data folder. True when a copy of the program has been
/// started with their rights, and takes over from this one.
bool relaunch_elevated(const Launch& launch, platform::Elevation& elevation);

}  // namespace nimbrale

#pragma once

#include <string>

#include "platform/src/system/path.h"

// What both programs take from their surroundings when they start.
namespace nimbrale {

/// NBRL_COMPUTER, else COMPUTERNAME, else what the file says; "PC" rather than an empty name.
std::string computer_name(const platform::Path& hostname_file = platform::Path("/etc/hostname"));

/// NBRL_SERVER, else the built-in address.
std::string server_address();

/// "Nimbrale" in the ProgramData folder. Each program has its own variable to override it.
platform::Path default_service_data_dir();

}  // namespace nimbrale

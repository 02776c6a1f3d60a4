#pragma once

#include "app/src/commands/call.h"
#include "app/src/shell.h"

// The commands that do more than hand a request to the backend. Each reads all its arguments before
// it does anything.
namespace nimbrale::commands {

using Body = CommandResult(const Shell& shell, const Call& call);

/// account.cpp. A browser that does not open fails `open_login_page` only. `logout` also ends the
/// start with the session of a workstation.
Body get_state, login_start, reconnect, logout, open_login_page;

/// folders.cpp. A cancelled folder dialog answers null, and nothing is sent.
Body add_folder, restore, restore_version, undelete;

/// native.cpp. These need no backend.
Body get_autostart, set_autostart, open_web, open_path;

}  // namespace nimbrale::commands

/*
 * Gives GLib's user data folder: $XDG_DATA_HOME, or ~/.local/share when that is not set.
 */
#include "platform/src/desktop/user_folders.h"

#include <glib.h>

namespace nimbrale::platform {

SystemResult<Path> local_data_folder() { return Path(g_get_user_data_dir()); }

}  // namespace nimbrale::platform

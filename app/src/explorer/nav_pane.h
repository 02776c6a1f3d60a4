#pragma once

#include "platform/src/desktop/explorer.h"

// The user's registry records that pin a folder to the navigation pane.
namespace nimbrale {

TextResult<void> register_nav_pane(platform::Explorer& explorer, const platform::Path& folder);
void unregister_nav_pane(platform::Explorer& explorer);

}  // namespace nimbrale

#pragma once

#include "app/src/shell.h"

namespace nimbrale {

/// The icon near the clock, with its menu: the only way to quit.
platform::SystemResult<platform::Tray*> build_tray(const Shell& shell);

/// The image tells the level, the tooltip the title.
void show_overall(platform::Tray& tray, const Overall& overall);

}  // namespace nimbrale

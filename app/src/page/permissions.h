#pragma once

#include "app/src/commands/dispatch.h"

namespace nimbrale {

/// What the page may call: the program's own commands, and the two read-only calls "app:version"
/// and "window:size". Any other "facility:action" is refused, so that the page cannot open, show or
/// change anything by itself.
void route_call(const Shell& shell, const Call& call);

}  // namespace nimbrale

#pragma once

#include "app/src/commands/call.h"
#include "app/src/shell.h"

namespace nimbrale {

/// Never waits: a command that might gets a thread of its own, and answers from there. False, and
/// no answer, for an unknown name.
bool dispatch_command(const Shell& shell, const Call& call);

}  // namespace nimbrale

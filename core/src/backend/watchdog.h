#pragma once

#include "core/src/backend/parts.h"

namespace nimbrale {

/// The body of the thread that checks the account and reports the status when either is due.
void watchdog_loop(BackendParts& parts);

}  // namespace nimbrale

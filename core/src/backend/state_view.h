#pragma once

#include "core/src/api/state.h"
#include "core/src/backend/parts.h"

namespace nimbrale {

/// Waits neither for the network nor for a folder request.
UiState build_state(BackendParts& parts);

}  // namespace nimbrale

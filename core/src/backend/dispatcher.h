#pragma once

#include "core/src/api/request.h"
#include "core/src/backend/parts.h"

namespace nimbrale {

/// Hands a request to the part that does the work, and turns the outcome into the answer.
TextResult<Json> dispatch(BackendParts& parts, const Request& request);

}  // namespace nimbrale

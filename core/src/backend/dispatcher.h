#pragma once

#include <stop_token>

#include "core/src/api/request.h"
#include "core/src/backend/parts.h"

namespace nimbrale {

/// Hands a request to the part that does the work, and turns the outcome into the answer.
/// `caller_gone` ends the long work of a request whose caller no longer waits for it.
TextResult<Json> dispatch(BackendParts& parts, const Request& request,
                          const std::stop_token& caller_gone = {});

}  // namespace nimbrale

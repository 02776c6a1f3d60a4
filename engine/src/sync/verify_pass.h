#pragma once

#include <cstdint>

#include "engine/src/sync/pass_context.h"
#include "engine/src/sync/reports.h"

namespace nimbrale {

/// Checks that the server holds what the index says, and has it re-hash about `budget` bytes of the
/// files that were verified longest ago. What is wrong is forgotten, so that the sync pass with
/// which this one ends sends it again. A file that the server will not re-hash is a file error of
/// the check, which goes on with the others, and so is a lost connection or a 5xx on it while the
/// server answers other requests; a fault of the connection, the login or the server as a whole
/// ends the check, yet the sync pass runs all the same, unless the server has asked to wait.
EngineResult<VerifyReport> verify_pass(const PassContext& pass, std::uint64_t budget);

}  // namespace nimbrale

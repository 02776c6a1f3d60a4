#pragma once

#include <cstdint>

#include "engine/src/sync/pass_context.h"
#include "engine/src/sync/reports.h"

namespace nimbrale {

/// Checks that the server holds what the index says, and has it re-hash about `budget` bytes of the
/// files that were verified longest ago. What is wrong is forgotten, so that the sync pass with
/// which this one ends sends it again. That pass also runs when a re-hash has failed.
EngineResult<VerifyReport> verify_pass(const PassContext& pass, std::uint64_t budget);

}  // namespace nimbrale

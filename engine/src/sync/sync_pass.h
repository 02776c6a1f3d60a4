#pragma once

#include <cstdint>
#include <optional>

#include "engine/src/sync/pass_context.h"
#include "engine/src/sync/reports.h"

namespace nimbrale {

/// Brings the folder's copy in line with the disk and records the folder's new state. A file that
/// fails is recorded and the pass goes on; a fatal error ends it, and what was done stays done.
///
/// `confirmed`: the user has agreed to the deletions that were held back, as he was shown them.
/// The answer counts only if the folder still holds that very list; otherwise the question stands.
/// Once counted, it is recorded, so that a pass cut short leaves the rest to the next one without
/// asking again. `listing`: the remote tree, when the caller has just read it; the sub-folders
/// that it could not read are the folder's errors.
EngineResult<PassReport> sync_pass(const PassContext& pass, std::optional<DeletionAnswer> confirmed,
                                   std::optional<RemoteSurvey> listing = std::nullopt);

/// Makes the folder's state tell that a pass has failed, unless it was only cancelled or the server
/// asked to wait. Gives the error to end the pass with.
EngineError record_failure(const PassContext& pass, const EngineError& error);

}  // namespace nimbrale

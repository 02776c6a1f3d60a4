#pragma once

#include "engine/src/sync/pass_context.h"

namespace nimbrale {

/// What the user gave up of the folder's restores becomes part of the copy as it was sent, so that
/// the pass weighs each of its files as any missing file: the mass-deletion guard asks about them,
/// then they go to the trash bin. Those that the index lacks, such as the files of an undelete, are
/// recorded as the server lists them.
EngineResult<void> take_in_given_up(const PassContext& pass);

}  // namespace nimbrale

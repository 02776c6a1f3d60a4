#pragma once

#include <string>

#include "engine/src/sync/pass_context.h"

namespace nimbrale {

/// Whether a failure met on one file's behalf must end the pass. A refusal that the next file would
/// meet too ends it; a lost connection or a 5xx ends it only when the server does not answer a
/// request about the folder either. Otherwise it is that file's own error: a proxy that gives up
/// on one large file, or a server that fails on one name, must not leave the others unsent.
[[nodiscard]] bool ends_the_pass(const PassContext& pass, const EngineError& error);

/// What the user reads of a copy that the server did not re-hash, and that so stays to be proved.
[[nodiscard]] std::string unproven_text(const EngineError& error);

/// What the user reads of a folder that the server failed to list.
[[nodiscard]] std::string unlisted_text(const EngineError& error);

}  // namespace nimbrale

#pragma once

#include <cstdint>

#include "engine/src/dav/requester.h"
#include "platform/src/system/path.h"

namespace nimbrale::dav {

/// Exactly `length` bytes of a file from `start`, streamed; each attempt opens the file anew.
/// Fails with `Io`, or with `ChangedDuringUpload` when the file ends early.
BodySource file_body(platform::Path path, std::uint64_t start, std::uint64_t length);

}  // namespace nimbrale::dav

#pragma once

#include <cstdint>
#include <stop_token>

#include "engine/src/dav/requester.h"
#include "engine/src/dav/transfer.h"
#include "platform/src/system/file.h"
#include "platform/src/system/path.h"

// Streams between local files and HTTP bodies, telling a failure of the disk from one of the
// network.
namespace nimbrale::dav {

/// Exactly `length` bytes of a file from `start`, streamed; each attempt opens the file anew with
/// `open`. Fails as `open` does, with `Io` on `path`, with `ChangedDuringUpload` when the file
/// ends early, or with `Cancelled` between two blocks once `stop` is requested.
BodySource file_body(FileOpener open, platform::Path path, std::uint64_t start,
                     std::uint64_t length, std::stop_token stop = {});

/// Writes the rest of the body to `file`, which is open at `path`, adding to `written` as it goes,
/// so that a body cut short can be taken up where it stopped. Flushes nothing. Fails with
/// `Cancelled` between two blocks once `stop` is requested.
EngineResult<void> save_body(platform::HttpResponse& response, platform::File& file,
                             const platform::Path& path, std::uint64_t& written,
                             const std::stop_token& stop = {});

}  // namespace nimbrale::dav

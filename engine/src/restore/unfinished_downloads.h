#pragma once

#include "engine/src/engine.h"

// A download is written beside its target under a temporary name, which a crash leaves behind. The
// index remembers each target while its download runs, so that the next restore takes away what an
// unfinished one left there, and never a file that the user has.
namespace nimbrale {

/// As `DavClient::download`, with its target remembered until it ends, however it ends.
EngineResult<Downloaded> download_remembered(Engine& engine, const std::string& url,
                                             const DownloadTarget& target);

/// Removes the temporary files of the downloads that a crash cut, and forgets those downloads.
void clear_unfinished_downloads(Engine& engine);

}  // namespace nimbrale

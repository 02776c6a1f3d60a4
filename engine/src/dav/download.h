#pragma once

#include <string>

#include "engine/src/dav/entry.h"
#include "engine/src/dav/requester.h"
#include "engine/src/dav/transfer.h"

// The two ways back behind `DavClient`: from the server to the disk, and out of the trash bin.
namespace nimbrale::dav {

/// Goes through a temporary file beside the target. One that a failed copy leaves behind is ignored
/// by the scan, and replaced by the next download of that target.
EngineResult<Downloaded> download(const Requester& requester, const std::string& url,
                                  const DownloadTarget& target);

EngineResult<void> restore_trash_item(const Requester& requester, const DavEntry& item);

}  // namespace nimbrale::dav

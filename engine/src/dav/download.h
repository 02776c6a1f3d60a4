#pragma once

#include <string>

#include "engine/src/dav/entry.h"
#include "engine/src/dav/requester.h"
#include "engine/src/dav/transfer.h"

// The two ways back behind `DavClient`: from the server to the disk, and out of the trash bin.
namespace nimbrale::dav {

/// Goes through a temporary file beside the target, which a failure removes; one that a crash
/// leaves behind is ignored by the scan, and replaced by the next download of that target. A cut in
/// mid-body is taken up with a range where the server allows it.
EngineResult<Downloaded> download(const Requester& requester, const std::string& url,
                                  const DownloadTarget& target);

EngineResult<void> restore_trash_item(const Requester& requester, const DavEntry& item);

}  // namespace nimbrale::dav

#pragma once

#include <string>

#include "engine/src/dav/entry.h"
#include "engine/src/dav/requester.h"
#include "engine/src/dav/transfer.h"

// The two ways back behind `DavClient`: from the server to the disk, and out of the trash bin.
namespace nimbrale::dav {

/// Goes through a temporary file beside the target, of a name that nothing had, which a failure
/// removes; one that a crash leaves behind is listed by the scan as left out. A cut in mid-body is
/// taken up with a range where the server proves that it is of the same content.
EngineResult<Downloaded> download(const Requester& requester, const std::string& url,
                                  const DownloadTarget& target);

EngineResult<void> restore_trash_item(const Requester& requester, const DavEntry& item);

}  // namespace nimbrale::dav

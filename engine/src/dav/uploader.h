#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "engine/src/dav/lister.h"
#include "engine/src/dav/requester.h"
#include "engine/src/dav/transfer.h"

namespace nimbrale::dav {

/// The uploads behind `DavClient`, and the checksum that confirms them.
class Uploader {
 public:
  Uploader(const Requester& requester, Lister& lister) : requester_(requester), lister_(lister) {}

  /// Gives up with `Cancelled` between two blocks of the body once `stop` is requested.
  EngineResult<UploadResult> upload(std::string_view rel, const UploadSource& source,
                                    const std::stop_token& stop = {}) const;
  EngineResult<UploadResult> upload_chunked(
      std::string_view rel, const UploadSource& source, const ChunkPlan& plan,
      const std::stop_token& stop, const std::function<void(std::uint64_t)>& on_progress) const;
  EngineResult<void> delete_upload(std::string_view upload_id) const;
  EngineResult<std::string> server_checksum(std::string_view rel) const;

 private:
  /// What the server holds at `rel`, when it is this very content.
  EngineResult<std::optional<UploadResult>> stored_already(std::string_view rel,
                                                           const UploadSource& source) const;

  const Requester& requester_;
  Lister& lister_;
};

}  // namespace nimbrale::dav

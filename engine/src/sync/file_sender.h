#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/src/scan/scanned_files.h"
#include "engine/src/sync/changes.h"
#include "engine/src/sync/pass_context.h"

namespace nimbrale {

/// Takes the new and changed files of one pass to a verified copy and records them.
class FileSender {
 public:
  /// `Vanished`: deleted or renamed since the scan, which the next pass will treat as such.
  /// `Unproven`: sent, and recorded with an error of the check, as the server did not re-hash it.
  enum class Outcome { Unchanged, Adopted, Uploaded, Unproven, Vanished };

  FileSender(const PassContext& pass, const LocalScan& scan) : pass_(pass), files_(scan) {}

  /// Fails with `SpaceFull` when `size` bytes would not fit. Asks the server once a pass.
  EngineResult<void> check_space(std::uint64_t size);

  /// `remote` is what the server already holds at the file's place, when that is worth adopting.
  EngineResult<Outcome> send(const ChangedFile& file, const DavEntry* remote);

  /// Has the server re-hash a copy recorded with an error of the check, unchanged on the disk.
  /// Gives false when the copy is not what `entry` says, and the file must be sent again; a
  /// re-hash that fails again is recorded as the check's error.
  EngineResult<bool> prove(const std::string& rel, const Entry& entry);

 private:
  EngineResult<Outcome> send_present(const ChangedFile& file, const DavEntry* remote);
  EngineResult<Outcome> send_copy(const ChangedFile& file, const UploadSource& source, Entry entry);
  EngineResult<bool> take_up(const ScannedItem& item, Entry& entry, const DavEntry* listed);
  EngineResult<UploadSource> hash(const ScannedItem& item);
  EngineResult<UploadResult> upload(const ScannedItem& item, const UploadSource& source);
  EngineResult<UploadResult> upload_in_chunks(const ScannedItem& item, const UploadSource& source);
  EngineResult<std::string> upload_id_for(const ScannedItem& item, const UploadSource& source);
  EngineResult<std::optional<std::int64_t>> verify(const ScannedItem& item,
                                                   const UploadSource& source);
  EngineResult<Outcome> record_unproven(const ScannedItem& item, Entry entry,
                                        const EngineError& error);

  const PassContext& pass_;
  ScannedFiles files_;
  bool space_asked_ = false;
  std::optional<std::uint64_t> free_space_;
};

}  // namespace nimbrale

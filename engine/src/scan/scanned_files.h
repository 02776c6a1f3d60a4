#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/src/error.h"
#include "engine/src/scan/scan.h"
#include "platform/src/system/directory.h"
#include "platform/src/system/file.h"

namespace nimbrale {

/// Reads the files of a scan through the root that it opened, each folder on the way opened from
/// the one above it by the name that the disk gives it, never through a link: a folder swapped
/// for a link since the scan leads nowhere, and nothing outside the root is ever read. The last
/// folder stays open, as files are asked for in the order of the scan. For one thread.
class ScannedFiles {
 public:
  explicit ScannedFiles(const LocalScan& scan) : scan_(scan) {}

  /// The file for reading, as the scan saw it: `ChangedDuringUpload` when it is now of another
  /// type, size or time, `Io` when it cannot be reached or opened.
  EngineResult<platform::File> open(const ScannedItem& item);

  /// For messages.
  [[nodiscard]] EngineResult<platform::Path> path_of(const ScannedItem& item) const {
    return scan_.path_of(item.rel);
  }

  /// `ChangedDuringUpload` when the file at the item's name is no longer what the scan saw.
  EngineResult<void> check_unchanged(const ScannedItem& item);

  /// Whether nothing at all stands at the item's name any more, nor at one of its folders.
  bool has_vanished(const ScannedItem& item);

 private:
  /// The open folder that holds the item at `disk_rel`.
  platform::SystemResult<const platform::Directory*> folder_of(std::string_view disk_rel);

  const LocalScan& scan_;
  std::string folder_rel_;  ///< As the disk spells it.
  std::optional<platform::Directory> folder_;
};

}  // namespace nimbrale

#pragma once

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/src/error.h"
#include "engine/src/paths.h"
#include "engine/src/scan/local_file.h"
#include "platform/src/system/file_system.h"
#include "platform/src/system/left_out.h"

namespace nimbrale {

struct ScannedItem {
  std::string rel;
  LocalEntry state;  ///< Size and time are 0 for a directory.
};

/// A protected folder as it stands on the disk.
struct LocalScan {
  platform::Path root;

  /// Every file and directory to protect, in the byte order of `rel`.
  std::deque<ScannedItem> entries;

  /// Left out on purpose, each with the reason.
  std::vector<std::pair<std::string, std::string>> skipped;

  /// What should be protected and cannot be: it cannot be read, or its name cannot be sent.
  std::vector<std::pair<std::string, EngineError>> unreadable;

  /// On the disk, though unseen: the copy of these, and of all below them, must stay.
  RelSet kept;

  /// The files whose path on the disk is not in NFC.
  std::map<std::string, platform::Path, std::less<>> respelled;

  [[nodiscard]] bool keeps(std::string_view rel) const { return rel_is_within_any(rel, kept); }
  [[nodiscard]] bool has_file(std::string_view rel) const;
  [[nodiscard]] EngineResult<platform::Path> path_of(std::string_view rel) const;
};

using DirectoryLister = std::function<platform::SystemResult<void>(const platform::Path&,
                                                                   const platform::ChildVisitor&)>;

/// Never follows a link below the root, and never mentions what `left_out` covers. Fails only when
/// the root itself cannot be read.
EngineResult<LocalScan> scan_folder(const platform::Path& root,
                                    const DirectoryLister& list = platform::list_directory,
                                    const platform::LeftOut& left_out = {});

EngineError not_a_folder(const platform::Path& path);

}  // namespace nimbrale

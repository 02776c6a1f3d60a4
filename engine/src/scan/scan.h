#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/src/error.h"
#include "engine/src/paths.h"
#include "engine/src/scan/local_file.h"
#include "platform/src/system/directory.h"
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

  /// The root as the walk opened it: whatever is read of the folder afterwards goes through it.
  std::shared_ptr<const platform::Directory> root_directory;

  /// Every file and directory to protect, in the byte order of `rel`.
  std::deque<ScannedItem> entries;

  /// Left out on purpose, each with the reason.
  std::vector<std::pair<std::string, std::string>> skipped;

  /// What should be protected and cannot be: it cannot be read, or its name cannot be sent.
  std::vector<std::pair<std::string, EngineError>> unreadable;

  /// On the disk, though unseen: the copy of these, and of all below them, must stay.
  RelSet kept;

  /// The files whose path on the disk is not in NFC, with the names that the disk gives them.
  std::map<std::string, std::string, std::less<>> respelled;

  [[nodiscard]] bool keeps(std::string_view rel) const { return rel_is_within_any(rel, kept); }
  [[nodiscard]] bool has_file(std::string_view rel) const;

  /// The file's path as the disk spells it, below the root.
  [[nodiscard]] std::string_view disk_rel(std::string_view rel) const;

  /// For messages: nothing is opened by it.
  [[nodiscard]] EngineResult<platform::Path> path_of(std::string_view rel) const;
};

/// Gives the children of a directory that the walk holds open.
using DirectoryLister = std::function<platform::SystemResult<void>(const platform::Directory&,
                                                                   const platform::ChildVisitor&)>;

platform::SystemResult<void> list_held_directory(const platform::Directory& directory,
                                                 const platform::ChildVisitor& visit);

/// Opens the root once, and each directory below it relative to the one that listed it, at the
/// moment that its turn comes: what is listed is what was judged a directory, never a link put in
/// its place since. Never mentions what `left_out` covers. Fails only when the root itself cannot
/// be read, or when a link now stands on the way to it.
EngineResult<LocalScan> scan_folder(const platform::Path& root,
                                    const DirectoryLister& list = list_held_directory,
                                    const platform::LeftOut& left_out = {});

EngineError not_a_folder(const platform::Path& path);

}  // namespace nimbrale

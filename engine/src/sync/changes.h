#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/src/index/index.h"
#include "engine/src/paths.h"
#include "engine/src/scan/scan.h"
#include "engine/src/sync/unrestored.h"

namespace nimbrale {

struct ChangedFile {
  const ScannedItem* item = nullptr;
  std::unique_ptr<Entry> known;  ///< Null for a file that was never sent.
};

/// How the disk differs from the index. It points into the scan; lists are in `rel` order.
struct Changes {
  std::vector<const ScannedItem*> new_dirs;
  std::vector<ChangedFile> files;

  /// A file that became a directory or the reverse: the old copy must go before the new is sent.
  RelSet replaced;

  /// Gone from the disk; a directory stands for all that it held.
  RelSet deletions;

  /// On the disk as another type than the copy, which holds what a restore has yet to bring back:
  /// that copy stays, and nothing is sent at or below these.
  RelSet awaiting_restore;

  /// The items that a restore was to bring back, of which the index holds something, all of it on
  /// the disk as it was sent: nothing of them is missing any more.
  RelSet unrestored_back;

  /// All that is lost through `replaced` and `deletions`, what lies below them included.
  std::vector<std::string> missing;

  /// The members of `replaced` and `deletions` that the user has agreed to delete: each was held,
  /// with all that is missing below it, when the question was asked.
  RelSet confirmed;

  std::uint64_t missing_files = 0;  ///< The files lost through `replaced` and `deletions`.
  /// Gone from the disk and kept on the server all the same, with no part in `deletions`: a
  /// restore has yet to bring them back.
  std::uint64_t unrestored_files = 0;
  std::uint64_t confirmed_files = 0;  ///< Those of them that lie in `confirmed`.
  std::uint64_t indexed_files = 0;
  std::uint64_t unchanged_files = 0;
  bool index_is_empty = true;
  bool has_unseen_files = false;  ///< In a directory that cannot be read: they may be missing too.
};

/// One walk along both sides. It keeps nothing of an unchanged item. `held`: the items that the
/// user has confirmed the deletion of.
EngineResult<Changes> find_changes(const LocalScan& scan, Index& index, FolderId folder,
                                   const RelSet& held = {},
                                   const Unrestored& unrestored = Unrestored());

}  // namespace nimbrale

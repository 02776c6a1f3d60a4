#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/src/index/rows.h"

namespace nimbrale {

/// Items, each with a French text about it.
using Remarks = std::vector<std::pair<std::string, std::string>>;

struct PassReport {
  Remarks errors;
  Remarks unverified;  ///< Copies that the server could not re-hash: still to be proved.
  Remarks skipped;
  Remarks unlisted;  ///< Folders that the server failed to list: nothing below them was checked.
  std::uint64_t uploaded = 0;
  std::uint64_t uploaded_bytes = 0;
  std::uint64_t deleted = 0;  ///< A directory counts once, whatever it held.
  std::uint64_t dirs_created = 0;
  std::uint64_t unchanged = 0;
  std::uint64_t adopted = 0;  ///< Found on the server already, and recorded without sending.
  std::uint64_t pending_deletions = 0;
  /// Files that went from the disk between the scan and their sending. They are no error: the next
  /// pass, due at once, deletes them on the server as any other.
  std::uint64_t vanished = 0;
  /// Missing files that a restore has yet to bring back: kept on the server.
  std::uint64_t unrestored = 0;
  FolderState state = FolderState::Ok;
};

struct VerifyReport {
  Remarks discrepancies;  ///< Forgotten, and so sent again by `sync`.
  Remarks unchecked;  ///< Files whose copy the server did not re-hash: file errors of the check.
  PassReport sync;
  std::uint64_t compared = 0;
  std::uint64_t content_checked = 0;
  std::uint64_t content_bytes = 0;
};

}  // namespace nimbrale

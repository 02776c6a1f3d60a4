#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/src/system/path.h"

// What the index holds. Times are Unix seconds, except `mtime_ns`.
namespace nimbrale {

using FolderId = std::int64_t;

enum class FolderState { New, Ok, Partial, Error, RootMissing, ConfirmDeletions, QuotaExceeded };

/// The stored and the JSON form of each state, in the order of the enumeration.
inline constexpr std::array<std::string_view, 7> kFolderStateTexts{
    "new", "ok", "partial", "error", "root_missing", "confirm_deletions", "quota_exceeded"};

std::string_view folder_state_text(FolderState state);

/// An unknown text reads as `New`.
FolderState folder_state_from_text(std::string_view text);

struct Folder {
  FolderId id = 0;
  platform::Path local_path;
  std::string remote_path;
  std::int64_t added_at = 0;
  FolderState state = FolderState::New;
  std::optional<std::int64_t> last_run_at;
  std::optional<std::int64_t> last_success_at;
  std::optional<std::string> last_error;
  std::optional<std::int64_t> last_verify_at;
  std::int64_t pending_deletions = 0;
  /// Changes whenever the deletions held back do, so that an answer tells which question it is.
  std::int64_t held_revision = 0;
  /// The revision that the user has confirmed: its deletions go on after a stop without a second
  /// question.
  std::optional<std::int64_t> confirmed_revision;
  /// Changes whenever a restore adds to what it has yet to bring back, or the user gives that up.
  std::int64_t unrestored_revision = 0;

  friend bool operator==(const Folder&, const Folder&) = default;
};

/// The user's agreement to the deletions held back, as the window showed them.
struct DeletionAnswer {
  std::int64_t count = 0;
  std::int64_t revision = 0;

  friend bool operator==(const DeletionAnswer&, const DeletionAnswer&) = default;
};

/// The user's giving up of what restores left, as the window showed it.
struct UnrestoredAnswer {
  std::int64_t count = 0;
  std::int64_t revision = 0;
};

/// A file or directory as it was sent.
struct Entry {
  /// The `mtime_ns` of a file whose copy a later, unfinished upload may have replaced.
  static constexpr std::int64_t kInDoubt = -1;

  bool is_dir = false;
  std::int64_t size = 0;
  std::int64_t mtime_ns = 0;
  std::optional<std::string> sha256;
  std::optional<std::string> fileid;
  std::optional<std::int64_t> verified_at;

  friend bool operator==(const Entry&, const Entry&) = default;
};

struct FileError {
  std::string rel;
  std::string message;
  std::int64_t attempts = 0;
  std::int64_t last_at = 0;
  bool from_check = false;  ///< The daily check could not prove the copy; it was sent.

  friend bool operator==(const FileError&, const FileError&) = default;
};

/// A chunked upload that can be resumed, and the content that it was started for.
struct UploadRecord {
  std::string upload_id;
  std::int64_t size = 0;
  std::int64_t mtime_ns = 0;
  std::string sha256;
};

struct PendingUpload {
  std::string rel;
  std::string upload_id;
};

struct FolderStats {
  std::int64_t files = 0;
  std::int64_t bytes = 0;
  std::int64_t error_count = 0;
  std::int64_t unverified_count = 0;  ///< Those of the errors that come from the daily check.
};

}  // namespace nimbrale

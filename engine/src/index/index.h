#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/src/clock.h"
#include "engine/src/error.h"
#include "engine/src/index/database.h"
#include "engine/src/index/rows.h"
#include "engine/src/paths.h"
#include "platform/src/system/file_lock.h"

namespace nimbrale {

class Index;

/// A connection beside the engine's. Creates the file and its tables when they are missing, and
/// brings an index of an earlier release to the current format. One of a later release is refused
/// and left as it is.
EngineResult<Index> open_index(const platform::Path& path, const Clock& clock);

/// The engine's memory of what is protected and what was sent. For one thread at a time; several
/// connections may share the file. Lists come in the byte order of `rel`, folders by id.
class Index {
 public:
  using Work = std::function<EngineResult<void>()>;
  using EntryVisitor = std::function<void(std::string_view rel, const Entry& entry)>;
  static constexpr std::int64_t kNoLimit = -1;

  /// The engine's own connection: there is one per data folder at most.
  static EngineResult<Index> open_locked(const platform::Path& path, const Clock& clock);

  EngineResult<std::vector<Folder>> folders();
  EngineResult<std::optional<Folder>> folder(FolderId id);
  EngineResult<FolderId> insert_folder(const platform::Path& local_path,
                                       std::string_view remote_path);
  EngineResult<bool> remote_path_taken(std::string_view remote_path);

  /// Without a count, the deletions that were held back stay so. A count of 0 lets go of the items
  /// that were held.
  EngineResult<void> finish_pass(FolderId id, FolderState state,
                                 const std::optional<std::string>& last_error,
                                 std::optional<std::int64_t> pending_deletions);

  /// From now on no pass deletes anything until the user confirms or no file is missing. Each of
  /// these that changes the question changes `held_revision` and lets go of a confirmation.
  EngineResult<void> hold_deletions(FolderId id, std::int64_t count);

  /// As `hold_deletions`, with the items that the user is asked about, in place of those of an
  /// earlier question: a confirmation lets go of these alone.
  EngineResult<void> hold_items(FolderId id, std::int64_t files,
                                const std::vector<std::string>& items);
  EngineResult<RelSet> held_items(FolderId id);

  /// Takes out of the question the held items for which `answered` is true, with their files: a
  /// restore of them is the user's answer. The question changes only if it loses some; once no
  /// file is left in it, it ends, and the folder no longer waits for a confirmation.
  EngineResult<void> withdraw_held(FolderId id,
                                   const std::function<bool(std::string_view rel)>& answered);

  /// Records that the user agreed to the deletions of this revision of the held list. It lapses
  /// when the list changes.
  EngineResult<void> confirm_held(FolderId id, std::int64_t revision);
  EngineResult<void> set_folder_verified(FolderId id);

  /// Both take along all that is recorded under the folders.
  EngineResult<void> delete_folder(FolderId id);
  EngineResult<void> delete_all_folders();

  /// Work that outlasts a lookup goes through these, as the folder may be removed meanwhile. Each
  /// fails with `Cancelled` unless the id still names this very folder, and runs `work` in one
  /// transaction with that test.
  EngineResult<void> check_protected(const Folder& folder);
  EngineResult<void> read_under(const Folder& folder, const Work& work);
  EngineResult<void> write_under(const Folder& folder, const Work& work);

  EngineResult<std::map<std::string, Entry>> entries(FolderId id);
  EngineResult<bool> has_entry(FolderId id, std::string_view rel);

  /// As `entries`, without holding them all in memory.
  EngineResult<void> for_each_entry(FolderId id, const EntryVisitor& visit);

  /// Also clears the file's error.
  EngineResult<void> put_entry(FolderId id, std::string_view rel, const Entry& entry);
  /// As `put_entry` for a file found with the content that was recorded, whose copy nothing has
  /// proved since: an error of the check stays.
  EngineResult<void> renew_entry(FolderId id, std::string_view rel, const Entry& entry);
  /// Also clears the file's check error.
  EngineResult<void> set_verified(FolderId id, std::string_view rel);
  EngineResult<void> set_in_doubt(FolderId id, std::string_view rel);
  /// Before an upload: the server may hold `entry`'s content from now on, which nothing proves
  /// yet. The entry is recorded in doubt, and the file's errors stay.
  EngineResult<void> expect_copy(FolderId id, std::string_view rel, const Entry& entry);

  /// With the entries and the file errors below it.
  EngineResult<void> remove_entry(FolderId id, std::string_view rel);
  EngineResult<FolderStats> stats(FolderId id);

  EngineResult<std::vector<FileError>> file_errors(FolderId id, std::int64_t limit = kNoLimit);
  /// Puts the entry in doubt when it replaces an error of the check.
  EngineResult<void> record_file_error(FolderId id, std::string_view rel, std::string_view message);

  /// A file error of the check: the copy could not be proved. It stays until a re-hash proves the
  /// copy or the file is sent again with its re-hash, and gives way to an error of sending; beside
  /// one, the entry is put in doubt instead.
  EngineResult<void> record_check_error(FolderId id, std::string_view rel,
                                        std::string_view message);
  EngineResult<std::vector<FileError>> check_errors(FolderId id);
  EngineResult<void> clear_file_error(FolderId id, std::string_view rel);
  EngineResult<void> clear_file_errors_where(FolderId id,
                                             const std::function<bool(std::string_view rel)>& keep);

  EngineResult<std::optional<UploadRecord>> upload(FolderId id, std::string_view rel);
  EngineResult<std::vector<PendingUpload>> uploads(FolderId id);
  EngineResult<void> save_upload(FolderId id, std::string_view rel, const UploadRecord& record);
  EngineResult<void> drop_upload(FolderId id, std::string_view rel);

  /// What a restore into the folder set out to bring back and has not yet: no pass deletes these,
  /// nor what lies below them, on the server. `expect_restore` puts `items` in place of all that
  /// was expected, or given up, at or below `item`, and changes `unrestored_revision`.
  EngineResult<void> expect_restore(FolderId id, std::string_view item,
                                    const std::vector<std::string>& items);
  /// One item that came back.
  EngineResult<void> forget_unrestored(FolderId id, std::string_view rel);
  EngineResult<RelSet> unrestored_items(FolderId id);
  /// In files, each once: an item counts for the files that the index holds at or below it, and
  /// one that holds none and no other item counts as one.
  EngineResult<std::int64_t> unrestored_count(FolderId id);
  /// The deepest folder that holds all of it: where a new restore would begin. Empty for none.
  EngineResult<std::string> unrestored_place(FolderId id);

  /// The user gives up all that is to be restored, as he was shown it: false, and nothing done,
  /// when the list has changed since or grown. What is given up waits for a pass to weigh it.
  EngineResult<bool> give_up_unrestored(FolderId id, UnrestoredAnswer answer);
  EngineResult<RelSet> given_up_items(FolderId id);
  EngineResult<void> drop_given_up(FolderId id, std::string_view rel);

  /// The targets of the downloads under way, or cut by a crash: beside each may lie the temporary
  /// file that its download was writing.
  EngineResult<void> remember_download(const platform::Path& target);
  EngineResult<void> forget_download(const platform::Path& target);
  EngineResult<std::vector<platform::Path>> unfinished_downloads();

  /// Differs from an earlier answer when another connection has written since. Reads no table.
  EngineResult<std::int64_t> data_version();

 private:
  friend EngineResult<Index> open_index(const platform::Path& path, const Clock& clock);
  Index(Database conn, const Clock& clock);
  EngineResult<void> write_entry(FolderId id, std::string_view rel, const Entry& entry);
  /// `from_check`: whether the error that the file has, if any, must be one of the check.
  EngineResult<void> doubt_entry_with_error(FolderId id, std::string_view rel, bool from_check);

  std::optional<platform::FileLock> lock_;
  Database conn_;
  const Clock* clock_;
};

}  // namespace nimbrale

/*
 * Stores the state of the protected folders: their entries, the deletions held for confirmation,
 * the errors by file and the uploads under way. Most methods are one statement on conn_; those
 * with several are atomic only if the caller has a transaction open, which read_under() and
 * write_under() provide after checking that the folder is still the same one. Two mechanisms cross
 * the methods. A change to the held deletions raises held_revision and clears confirmed_revision,
 * so a confirmation doesn't outlive what it was given for. And an entry is put in doubt by
 * overwriting its mtime_ns, in particular when one kind of file error takes precedence over the
 * other.
 */
#include "engine/src/index/index.h"

#include <tuple>

// The order must match the reads in read_folder(), which go by position and not by name. Adding a
// column means changing both at the same place.
#define FOLDER_COLUMNS                                                                       \
  "id, local_path, remote_path, added_at, state, last_run_at, last_success_at, last_error, " \
  "last_verify_at, pending_deletions, held_revision, confirmed_revision, unrestored_revision"

namespace nimbrale {
namespace {

// A braced list is evaluated from left to right, so these calls take the columns in the order
// written. A mismatch of types fails the query, but two integers swapped would go unnoticed.
Folder read_folder(SqlRow& row) {
  return {.id = row.integer(),
          .local_path = platform::Path(std::string(row.text())),
          .remote_path = std::string(row.text()),
          .added_at = row.integer(),
          .state = folder_state_from_text(row.text()),
          .last_run_at = row.optional_integer(),
          .last_success_at = row.optional_integer(),
          .last_error = row.optional_text(),
          .last_verify_at = row.optional_integer(),
          .pending_deletions = row.integer(),
          .held_revision = row.integer(),
          .confirmed_revision = row.optional_integer(),
          .unrestored_revision = row.integer()};
}

// Over an entry that may hold the texts of another, whose strings are then used again.
void read_entry_into(SqlRow& row, Entry& entry) {
  entry.is_dir = row.integer() != 0;
  entry.size = row.integer();
  entry.mtime_ns = row.integer();
  row.optional_text_into(entry.sha256);
  row.optional_text_into(entry.fileid);
  entry.verified_at = row.optional_integer();
}

FileError read_file_error(SqlRow& row) {
  return {.rel = std::string(row.text()),
          .message = std::string(row.text()),
          .attempts = row.integer(),
          .last_at = row.integer(),
          .from_check = row.integer() != 0};
}

UploadRecord read_upload_record(SqlRow& row) {
  return {.upload_id = std::string(row.text()),
          .size = row.integer(),
          .mtime_ns = row.integer(),
          .sha256 = std::string(row.text())};
}

PendingUpload read_pending_upload(SqlRow& row) {
  return {.rel = std::string(row.text()), .upload_id = std::string(row.text())};
}

// Decides whether finish_pass() moves last_success_at. A pass that left some files behind or that
// waits for a confirmation still counts.
bool counts_as_success(FolderState state) {
  return state == FolderState::Ok || state == FolderState::Partial ||
         state == FolderState::ConfirmDeletions;
}

// The tuple holds references, so the folder must outlive it. added_at tells apart a folder removed
// and added again with the same paths, should the id come back.
auto identity(const Folder& folder) {
  return std::tie(folder.local_path, folder.remote_path, folder.added_at);
}

}  // namespace

EngineResult<std::vector<Folder>> Index::folders() {
  return conn_.rows("SELECT " FOLDER_COLUMNS " FROM folders ORDER BY id", {}, read_folder);
}

EngineResult<std::optional<Folder>> Index::folder(FolderId id) {
  return conn_.row("SELECT " FOLDER_COLUMNS " FROM folders WHERE id=?1", {id}, read_folder);
}

EngineResult<FolderId> Index::insert_folder(const platform::Path& local_path,
                                            std::string_view remote_path) {
  TRY(conn_.execute("INSERT INTO folders(local_path, remote_path, added_at) VALUES(?1, ?2, ?3)",
                    {local_path.display(), remote_path, clock_->now_unix_secs()}));
  // Has to follow the insert directly: another insert on this connection would change the answer.
  return conn_.last_insert_id();
}

// The query gives 1 for a match, and integer() gives 0 when there is no row.
EngineResult<bool> Index::remote_path_taken(std::string_view remote_path) {
  return TRY(conn_.integer("SELECT 1 FROM folders WHERE remote_path=?1", {remote_path})) != 0;
}

EngineResult<void> Index::finish_pass(FolderId id, FolderState state,
                                      const std::optional<std::string>& last_error,
                                      std::optional<std::int64_t> pending_deletions) {
  // A missing pending_deletions binds NULL, and COALESCE then keeps the stored count.
  // last_success_at moves to the time of this run only for a state that counts as success.
  TRY(
      conn_.execute("UPDATE folders SET state=?2, last_run_at=?3, last_error=?4, "
                    "pending_deletions=COALESCE(?5, pending_deletions), "
                    "last_success_at = CASE WHEN ?6 THEN ?3 ELSE last_success_at END WHERE id=?1",
                    {id, folder_state_text(state), clock_->now_unix_secs(), last_error,
                     pending_deletions, counts_as_success(state) ? 1 : 0}));
  // An empty optional also differs from 0, so an unknown count stops here and leaves the held
  // items alone. Only an explicit 0 clears them.
  if (pending_deletions != 0) return {};
  // Must run before the DELETE, since EXISTS looks for the rows it removes. With nothing held, the
  // revision stays as it is.
  TRY(
      conn_.execute("UPDATE folders SET held_revision=held_revision+1, confirmed_revision=NULL "
                    "WHERE id=?1 AND EXISTS(SELECT 1 FROM held_deletions WHERE folder_id=?1)",
                    {id}));
  return conn_.execute("DELETE FROM held_deletions WHERE folder_id=?1", {id});
}

EngineResult<void> Index::hold_deletions(FolderId id, std::int64_t count) {
  // The same count changes nothing, so a confirmation survives a pass that finds the same again.
  // Going from 3 to 5 takes held_revision from 7 to 8 and drops the confirmation.
  return conn_.execute(
      "UPDATE folders SET pending_deletions=?2, held_revision=held_revision+1, "
      "confirmed_revision=NULL WHERE id=?1 AND pending_deletions<>?2",
      {id, count});
}

EngineResult<void> Index::hold_items(FolderId id, std::int64_t files,
                                     const std::vector<std::string>& items) {
  const RelSet asked(items.begin(), items.end());
  // Compared as sets, so neither the order nor duplicates in `items` count as a change. An equal
  // set keeps its rows and its confirmation, unless the count of files differs in hold_deletions()
  // below. If both differ, the revision rises twice, which is harmless as long as it is compared
  // for equality.
  if (TRY(held_items(id)) != asked) {
    TRY(conn_.execute("DELETE FROM held_deletions WHERE folder_id=?1", {id}));
    for (const std::string& rel : asked) {
      TRY(conn_.execute("INSERT INTO held_deletions(folder_id, rel) VALUES(?1, ?2)", {id, rel}));
    }
    TRY(conn_.execute(
        "UPDATE folders SET held_revision=held_revision+1, confirmed_revision=NULL WHERE id=?1",
        {id}));
  }
  return hold_deletions(id, files);
}

EngineResult<void> Index::confirm_held(FolderId id, std::int64_t revision) {
  // Stores the revision the caller saw, without comparing it to the current one. If 7 is confirmed
  // after the held items moved on to 8, the two columns differ.
  return conn_.execute("UPDATE folders SET confirmed_revision=?2 WHERE id=?1", {id, revision});
}

EngineResult<RelSet> Index::held_items(FolderId id) {
  RelSet items;
  TRY(conn_.for_each_row("SELECT rel FROM held_deletions WHERE folder_id=?1", {id},
                         [&](SqlRow& row) { items.emplace(row.text()); }));
  return items;
}

EngineResult<void> Index::withdraw_held(FolderId id,
                                        const std::function<bool(std::string_view rel)>& answered) {
  std::int64_t files = 0;
  bool changed = false;
  for (const std::string& rel : TRY(held_items(id))) {
    if (!answered(rel)) continue;
    changed = true;
    // Counted before the held row goes. An item without a file entry at exactly this path adds 0,
    // so the pending count may drop by less than the number of items withdrawn.
    files += TRY(conn_.integer(
        "SELECT COUNT(*) FROM entries WHERE folder_id=?1 AND rel=?2 AND is_dir=0", {id, rel}));
    TRY(conn_.execute("DELETE FROM held_deletions WHERE folder_id=?1 AND rel=?2", {id, rel}));
  }
  if (!changed) return {};
  // One rise of the revision covers all the items withdrawn. With 5 pending and 2 files answered,
  // 3 remain; MAX keeps the count from going below 0.
  TRY(
      conn_.execute("UPDATE folders SET pending_deletions=MAX(0, pending_deletions-?2), "
                    "held_revision=held_revision+1, confirmed_revision=NULL WHERE id=?1",
                    {id, files}));
  // Read back because the subtraction was done in SQL. While files are still pending, the state
  // and the other held items stay.
  if (TRY(conn_.integer("SELECT pending_deletions FROM folders WHERE id=?1", {id})) > 0) return {};
  TRY(conn_.execute("DELETE FROM held_deletions WHERE folder_id=?1", {id}));
  // Nothing is left to confirm, so the folder leaves ConfirmDeletions; the condition on the state
  // keeps any other state from being overwritten.
  return conn_.execute("UPDATE folders SET state=?2 WHERE id=?1 AND state=?3",
                       {id, folder_state_text(FolderState::Partial),
                        folder_state_text(FolderState::ConfirmDeletions)});
}

EngineResult<void> Index::set_folder_verified(FolderId id) {
  return conn_.execute("UPDATE folders SET last_verify_at=?2 WHERE id=?1",
                       {id, clock_->now_unix_secs()});
}

EngineResult<void> Index::delete_folder(FolderId id) {
  return conn_.execute("DELETE FROM folders WHERE id=?1", {id});
}

EngineResult<void> Index::delete_all_folders() { return conn_.execute("DELETE FROM folders"); }

EngineResult<void> Index::check_protected(const Folder& folder) {
  const auto stored = TRY(this->folder(folder.id));
  // A folder deleted or replaced since the caller read it gives Cancelled, which is_fatal() counts
  // as fatal. The comparison is with the stored row, so changes to state or counts don't matter
  // here.
  if (!stored || identity(*stored) != identity(folder)) return fail(EngineError::Cancelled{});
  return {};
}

EngineResult<void> Index::read_under(const Folder& folder, const Work& work) {
  // The check is the first read of the transaction, so it and the work see the same snapshot. If
  // the check fails, the work doesn't run.
  return conn_.transaction(Database::Access::Read,
                           [&] { return check_protected(folder).and_then(work); });
}

EngineResult<void> Index::write_under(const Folder& folder, const Work& work) {
  // The write lock is taken before the check, so no other connection can remove the folder between
  // the check and the work. The work must not open a transaction of its own.
  return conn_.transaction(Database::Access::Write,
                           [&] { return check_protected(folder).and_then(work); });
}

EngineResult<std::map<std::string, Entry>> Index::entries(FolderId id) {
  std::map<std::string, Entry> all;
  TRY(for_each_entry(id, [&](std::string_view rel, const Entry& entry) {
    // The rows come sorted by rel, so the end is normally the right place and the insertion avoids
    // a search; a wrong hint would cost time, not correctness. The entry is copied because the
    // next row overwrites it.
    all.emplace_hint(all.end(), rel, entry);
  }));
  return all;
}

EngineResult<bool> Index::has_entry(FolderId id, std::string_view rel) {
  return TRY(conn_.integer("SELECT 1 FROM entries WHERE folder_id=?1 AND rel=?2", {id, rel})) != 0;
}

// The path and the entry passed to the visitor hold for that call only: a visitor that keeps them
// must copy them.
EngineResult<void> Index::for_each_entry(FolderId id, const EntryVisitor& visit) {
  return conn_.for_each_row(
      "SELECT rel, is_dir, size, mtime_ns, sha256, fileid, verified_at FROM entries "
      "WHERE folder_id=?1 ORDER BY rel",
      {id}, [&, entry = Entry()](SqlRow& row) mutable {
        // Each pass reads every entry, and nearly all hold a hash: one string serves them all.
        const std::string_view rel = row.text();
        read_entry_into(row, entry);
        visit(rel, entry);
      });
}

// Clears the file's error of either kind, whereas renew_entry() leaves one that came from a check.
EngineResult<void> Index::put_entry(FolderId id, std::string_view rel, const Entry& entry) {
  TRY(write_entry(id, rel, entry));
  return clear_file_error(id, rel);
}

EngineResult<void> Index::renew_entry(FolderId id, std::string_view rel, const Entry& entry) {
  // Writes the entry like put_entry(), but an error with from_check=1 remains until set_verified()
  // or another clearing call removes it.
  TRY(write_entry(id, rel, entry));
  return conn_.execute("DELETE FROM file_errors WHERE folder_id=?1 AND rel=?2 AND from_check=0",
                       {id, rel});
}

EngineResult<void> Index::write_entry(FolderId id, std::string_view rel, const Entry& entry) {
  // An existing row is replaced column by column, and an empty optional is written as NULL: a
  // caller that wants to keep the old hash or verified_at has to pass it in.
  return conn_.execute(
      "INSERT INTO entries(folder_id, rel, is_dir, size, mtime_ns, sha256, fileid, synced_at, "
      "verified_at) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9) "
      "ON CONFLICT(folder_id, rel) DO UPDATE SET is_dir=excluded.is_dir, size=excluded.size, "
      "mtime_ns=excluded.mtime_ns, sha256=excluded.sha256, fileid=excluded.fileid, "
      "synced_at=excluded.synced_at, verified_at=excluded.verified_at",
      {id, rel, entry.is_dir ? 1 : 0, entry.size, entry.mtime_ns, entry.sha256, entry.fileid,
       clock_->now_unix_secs(), entry.verified_at});
}

EngineResult<void> Index::set_verified(FolderId id, std::string_view rel) {
  TRY(conn_.execute("UPDATE entries SET verified_at=?3 WHERE folder_id=?1 AND rel=?2",
                    {id, rel, clock_->now_unix_secs()}));
  // A successful check settles the check's own error; an error of sending has from_check=0 and
  // stays.
  return conn_.execute("DELETE FROM file_errors WHERE folder_id=?1 AND rel=?2 AND from_check=1",
                       {id, rel});
}

EngineResult<void> Index::set_in_doubt(FolderId id, std::string_view rel) {
  // The mark takes the place of the recorded time, which is lost; size and hash stay. Without an
  // entry, nothing happens.
  return conn_.execute("UPDATE entries SET mtime_ns=?3 WHERE folder_id=?1 AND rel=?2",
                       {id, rel, Entry::kInDoubt});
}

EngineResult<void> Index::expect_copy(FolderId id, std::string_view rel, const Entry& entry) {
  // A copy, as the caller's entry must not change. It goes through write_entry() and not
  // put_entry(), so the errors recorded for the file stay.
  Entry doubtful = entry;
  doubtful.mtime_ns = Entry::kInDoubt;
  doubtful.verified_at.reset();
  return write_entry(id, rel, doubtful);
}

EngineResult<void> Index::remove_entry(FolderId id, std::string_view rel) {
  // "0" is the byte after "/", so the range holds exactly what lies below `rel`, in this letter
  // case, and is read off the primary key.
  for (const char* sql : {
           "DELETE FROM entries WHERE folder_id=?1 AND rel=?2",
           "DELETE FROM entries WHERE folder_id=?1 AND rel >= ?2 || '/' AND rel < ?2 || '0'",
           "DELETE FROM file_errors WHERE folder_id=?1 AND rel=?2",
           "DELETE FROM file_errors WHERE folder_id=?1 AND rel >= ?2 || '/' AND rel < ?2 || '0'",
       }) {
    // For "a", the range runs from "a/" up to but not including "a0": it takes "a/b" and "a/b/c"
    // and leaves "a.txt" and "ab". The first and third statements take "a" itself.
    TRY(conn_.execute(sql, {id, rel}));
  }
  return {};
}

EngineResult<FolderStats> Index::stats(FolderId id) {
  FolderStats stats;
  // SUM over no rows is NULL, which SqlRow::integer() would refuse; COALESCE makes an empty folder
  // give 0.
  TRY(conn_.for_each_row(
      "SELECT COUNT(*), COALESCE(SUM(size), 0) FROM entries WHERE folder_id=?1 AND is_dir=0", {id},
      [&](SqlRow& row) {
        stats.files = row.integer();
        stats.bytes = row.integer();
      }));
  // from_check is 1 or 0, so its sum counts the errors of checks. They are part of error_count
  // too: 5 errors with 2 from a check give 5 and 2, not 3 and 2.
  TRY(conn_.for_each_row(
      "SELECT COUNT(*), COALESCE(SUM(from_check), 0) FROM file_errors WHERE folder_id=?1", {id},
      [&](SqlRow& row) {
        stats.error_count = row.integer();
        stats.unverified_count = row.integer();
      }));
  return stats;
}

EngineResult<std::vector<FileError>> Index::file_errors(FolderId id, std::int64_t limit) {
  // SQLite takes a negative LIMIT as no limit.
  return conn_.rows(
      "SELECT rel, message, attempts, last_at, from_check FROM file_errors WHERE folder_id=?1 "
      "ORDER BY rel LIMIT ?2",
      {id, limit}, read_file_error);
}

EngineResult<void> Index::record_file_error(FolderId id, std::string_view rel,
                                            std::string_view message) {
  // Must come first: the statement below sets from_check to 0 and so erases the trace of a check's
  // error, which this call moves into the entry.
  TRY(doubt_entry_with_error(id, rel, true));
  return conn_.execute(
      "INSERT INTO file_errors(folder_id, rel, message, last_at) VALUES(?1, ?2, ?3, ?4) "
      "ON CONFLICT(folder_id, rel) DO UPDATE SET message=excluded.message, attempts=attempts+1, "
      "last_at=excluded.last_at, from_check=0",
      {id, rel, message, clock_->now_unix_secs()});
}

EngineResult<void> Index::record_check_error(FolderId id, std::string_view rel,
                                             std::string_view message) {
  TRY(doubt_entry_with_error(id, rel, false));
  // The WHERE on the update keeps an existing error of sending whole, message and attempts
  // included. The check's finding is then not stored as an error, and the call above has already
  // put the entry in doubt.
  return conn_.execute(
      "INSERT INTO file_errors(folder_id, rel, message, last_at, from_check) "
      "VALUES(?1, ?2, ?3, ?4, 1) "
      "ON CONFLICT(folder_id, rel) DO UPDATE SET message=excluded.message, attempts=attempts+1, "
      "last_at=excluded.last_at WHERE from_check=1",
      {id, rel, message, clock_->now_unix_secs()});
}

// One row holds one error of a file, and the error of sending is the one shown: the doubt of the
// check then lives on in the entry, which only an upload with its re-hash brings back.
EngineResult<void> Index::doubt_entry_with_error(FolderId id, std::string_view rel,
                                                 bool from_check) {
  // `from_check` names the kind of error that must already be there. Without such a row, the entry
  // keeps its time.
  return conn_.execute(
      "UPDATE entries SET mtime_ns=?3 WHERE folder_id=?1 AND rel=?2 AND EXISTS(SELECT 1 FROM "
      "file_errors WHERE folder_id=?1 AND rel=?2 AND from_check=?4)",
      {id, rel, Entry::kInDoubt, from_check ? 1 : 0});
}

EngineResult<std::vector<FileError>> Index::check_errors(FolderId id) {
  return conn_.rows(
      "SELECT rel, message, attempts, last_at, from_check FROM file_errors "
      "WHERE folder_id=?1 AND from_check=1 ORDER BY rel",
      {id}, read_file_error);
}

EngineResult<void> Index::clear_file_error(FolderId id, std::string_view rel) {
  return conn_.execute("DELETE FROM file_errors WHERE folder_id=?1 AND rel=?2", {id, rel});
}

EngineResult<void> Index::clear_file_errors_where(
    FolderId id, const std::function<bool(std::string_view rel)>& keep) {
  // The errors are read into a vector first, so no query is still open on the table while its rows
  // are deleted. Those for which `keep` returns false are the ones removed.
  const auto errors = TRY(file_errors(id));
  for (const FileError& error : errors) {
    if (!keep(error.rel)) TRY(clear_file_error(id, error.rel));
  }
  return {};
}

EngineResult<std::optional<UploadRecord>> Index::upload(FolderId id, std::string_view rel) {
  return conn_.row(
      "SELECT upload_id, size, mtime_ns, sha256 FROM uploads WHERE folder_id=?1 AND rel=?2",
      {id, rel}, read_upload_record);
}

EngineResult<std::vector<PendingUpload>> Index::uploads(FolderId id) {
  return conn_.rows("SELECT rel, upload_id FROM uploads WHERE folder_id=?1 ORDER BY rel", {id},
                    read_pending_upload);
}

EngineResult<void> Index::save_upload(FolderId id, std::string_view rel,
                                      const UploadRecord& record) {
  // REPLACE deletes the row in conflict and inserts a new one, so nothing of an earlier upload_id
  // or hash is left.
  return conn_.execute(
      "INSERT OR REPLACE INTO uploads(folder_id, rel, upload_id, size, mtime_ns, sha256) "
      "VALUES(?1, ?2, ?3, ?4, ?5, ?6)",
      {id, rel, record.upload_id, record.size, record.mtime_ns, record.sha256});
}

EngineResult<void> Index::drop_upload(FolderId id, std::string_view rel) {
  return conn_.execute("DELETE FROM uploads WHERE folder_id=?1 AND rel=?2", {id, rel});
}

// SQLite changes this number when another connection commits, not for this connection's own
// writes. Values can be compared only if they come from the same connection.
EngineResult<std::int64_t> Index::data_version() { return conn_.integer("PRAGMA data_version"); }

}  // namespace nimbrale

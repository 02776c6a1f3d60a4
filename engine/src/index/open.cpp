#include <fmt/core.h>

#include <array>
#include <mutex>

#include "base/src/immortal.h"
#include "engine/src/index/index.h"

namespace nimbrale {
namespace {

// The format is the file's `user_version`. Each upgrade takes an index from the format of its place
// in the list to the next one, in one transaction, and a new file goes through all of them.
//
// The first releases wrote format 0 with the tables below it. Format 1 never gives a removed
// folder's id to another folder, tells the errors of the daily check from those of sending, and
// keeps the deletions that the user is asked about. Format 2 tells one question about deletions
// from the next, keeps the user's answer until its deletions are done, keeps what a restore has yet
// to bring back, and remembers where downloads are under way. Format 3 tells one list of what a
// restore left from the next, and keeps what the user gave up of it until a pass has weighed it.
constexpr std::array<const char*, 3> kUpgrades{R"sql(
CREATE TABLE IF NOT EXISTS folders (
  id INTEGER PRIMARY KEY,
  local_path TEXT NOT NULL UNIQUE,
  remote_path TEXT NOT NULL UNIQUE,
  added_at INTEGER NOT NULL,
  state TEXT NOT NULL DEFAULT 'new',
  last_run_at INTEGER,
  last_success_at INTEGER,
  last_error TEXT,
  last_verify_at INTEGER,
  pending_deletions INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS entries (
  folder_id INTEGER NOT NULL REFERENCES folders(id) ON DELETE CASCADE,
  rel TEXT NOT NULL,
  is_dir INTEGER NOT NULL,
  size INTEGER NOT NULL,
  mtime_ns INTEGER NOT NULL,
  sha256 TEXT,
  fileid TEXT,
  synced_at INTEGER NOT NULL,
  verified_at INTEGER,
  PRIMARY KEY(folder_id, rel)
);
CREATE TABLE IF NOT EXISTS file_errors (
  folder_id INTEGER NOT NULL REFERENCES folders(id) ON DELETE CASCADE,
  rel TEXT NOT NULL,
  message TEXT NOT NULL,
  attempts INTEGER NOT NULL DEFAULT 1,
  last_at INTEGER NOT NULL,
  PRIMARY KEY(folder_id, rel)
);
CREATE TABLE IF NOT EXISTS uploads (
  folder_id INTEGER NOT NULL REFERENCES folders(id) ON DELETE CASCADE,
  rel TEXT NOT NULL,
  upload_id TEXT NOT NULL,
  size INTEGER NOT NULL,
  mtime_ns INTEGER NOT NULL,
  sha256 TEXT NOT NULL,
  PRIMARY KEY(folder_id, rel)
);

CREATE TABLE folders_1 (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  local_path TEXT NOT NULL UNIQUE,
  remote_path TEXT NOT NULL UNIQUE,
  added_at INTEGER NOT NULL,
  state TEXT NOT NULL DEFAULT 'new',
  last_run_at INTEGER,
  last_success_at INTEGER,
  last_error TEXT,
  last_verify_at INTEGER,
  pending_deletions INTEGER NOT NULL DEFAULT 0
);
INSERT INTO folders_1(id, local_path, remote_path, added_at, state, last_run_at, last_success_at,
                      last_error, last_verify_at, pending_deletions)
  SELECT id, local_path, remote_path, added_at, state, last_run_at, last_success_at, last_error,
         last_verify_at, pending_deletions FROM folders;
DROP TABLE folders;
ALTER TABLE folders_1 RENAME TO folders;

ALTER TABLE file_errors ADD COLUMN from_check INTEGER NOT NULL DEFAULT 0;
CREATE TABLE held_deletions (
  folder_id INTEGER NOT NULL REFERENCES folders(id) ON DELETE CASCADE,
  rel TEXT NOT NULL,
  PRIMARY KEY(folder_id, rel)
);
)sql",
                                               R"sql(
ALTER TABLE folders ADD COLUMN held_revision INTEGER NOT NULL DEFAULT 0;
ALTER TABLE folders ADD COLUMN confirmed_revision INTEGER;
CREATE TABLE unrestored (
  folder_id INTEGER NOT NULL REFERENCES folders(id) ON DELETE CASCADE,
  rel TEXT NOT NULL,
  PRIMARY KEY(folder_id, rel)
);
CREATE TABLE unfinished_downloads (
  target TEXT PRIMARY KEY
);
)sql",
                                               R"sql(
ALTER TABLE folders ADD COLUMN unrestored_revision INTEGER NOT NULL DEFAULT 0;
CREATE TABLE given_up (
  folder_id INTEGER NOT NULL REFERENCES folders(id) ON DELETE CASCADE,
  rel TEXT NOT NULL,
  PRIMARY KEY(folder_id, rel)
);
)sql"};

constexpr std::int64_t kFormat = kUpgrades.size();

constexpr const char* kSettings = R"sql(
PRAGMA journal_mode = 'WAL';
PRAGMA synchronous = 'NORMAL';
)sql";

EngineResult<std::int64_t> format_of(Database& conn) {
  const std::int64_t format = TRY(conn.integer("PRAGMA user_version"));
  // Its tables may mean something else than this program would read into them.
  if (format > kFormat) {
    return fail(EngineError::Other{
        "base locale créée par une version plus récente du connecteur Nimbrale : installez la "
        "dernière version du connecteur"});
  }
  return format;
}

// Foreign keys are off meanwhile: a table that is rebuilt would take its rows' dependants along.
EngineResult<void> upgrade(Database& conn) {
  TRY(conn.execute_batch("PRAGMA foreign_keys = 'OFF';"));
  return conn.transaction(Database::Access::Write, [&]() -> EngineResult<void> {
    // Another program may have upgraded the file since it was first read.
    for (std::int64_t format = TRY(format_of(conn)); format < kFormat; ++format) {
      TRY(conn.execute_batch(kUpgrades.at(static_cast<std::size_t>(format))));
    }
    return conn.execute_batch(fmt::format("PRAGMA user_version = {};", kFormat).c_str());
  });
}

platform::Path lock_path_of(const platform::Path& database) {
  const std::string_view name = database.file_name();
  const std::string stem(name.substr(0, name.rfind('.')));
  return database.parent().value_or(platform::Path()) / (stem + ".lock");
}

}  // namespace

Index::Index(Database conn, const Clock& clock) : conn_(std::move(conn)), clock_(&clock) {}

EngineResult<Index> open_index(const platform::Path& path, const Clock& clock) {
  // When two connections turn a new file to WAL at once, SQLite fails one without waiting. That is
  // what the engine and the state view would do right after a login.
  static Immortal<std::mutex> opening;
  const std::lock_guard one_at_a_time(opening.value);

  Database conn = TRY(Database::open(path));
  // Before anything is written: a newer format is left as it is.
  const std::int64_t format = TRY(format_of(conn));
  TRY(conn.execute_batch(kSettings));
  if (format < kFormat) TRY(upgrade(conn));
  TRY(conn.execute_batch("PRAGMA foreign_keys = 'ON';"));
  return Index(std::move(conn), clock);
}

EngineResult<Index> Index::open_locked(const platform::Path& path, const Clock& clock) {
  const platform::Path lock_path = lock_path_of(path);
  auto attempt = io_at(lock_path, platform::FileLock::acquire(lock_path));
  if (!attempt && attempt.error().is_file_in_use()) {
    return fail(
        EngineError::Other{"le connecteur Nimbrale est déjà en cours d'exécution sur ce PC"});
  }
  platform::FileLock lock = TRY(std::move(attempt));
  Index index = TRY(open_index(path, clock));
  index.lock_ = std::move(lock);
  return index;
}

}  // namespace nimbrale

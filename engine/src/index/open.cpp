#include <mutex>

#include "base/src/immortal.h"
#include "engine/src/index/index.h"

namespace nimbrale {
namespace {

constexpr const char* kSetUp = R"sql(
PRAGMA journal_mode = 'WAL';
PRAGMA synchronous = 'NORMAL';
PRAGMA foreign_keys = 'ON';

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
)sql";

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
  TRY(conn.execute_batch(kSetUp));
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

/*
 * Checks the local SQLite index that remembers folders, their entries, errors, unfinished uploads
 * and deletions awaiting an answer. The fixture opens a fresh index with one folder, and most
 * tests write through it, then read back. Others open a second connection to the same file to
 * plant values that the index itself would not write. The last ones open files of an earlier and a
 * later format.
 */
#include "engine/src/index/index.h"

#include <gmock/gmock.h>

#include <set>

#include "tests/support/expect.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_clock.h"

namespace nimbrale {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::Field;
using testing::IsEmpty;
using testing::Key;
using testing::Pair;

class IndexTest : public testing::Test {
 protected:
  // Opens its own connection for the call and closes it at the end of the statement, while the
  // fixture's index remains open.
  void run_sql(const char* sql) { must(must(Database::open(path)).execute_batch(sql)); }

  // The order of these members matters: each uses those above it, and destruction in reverse
  // closes the index before its folder is deleted.
  TestClock clock;
  TempDir data;
  platform::Path path = data.at("state.db");
  Index index = must(open_index(path, clock));
  FolderId id = must(index.insert_folder(data.at("Docs"), "PC/Docs"));
};

TEST_F(IndexTest, AdmitsOneEngineAtATime) {
  // Held in an optional so that the lock can be released by reset. The fixture's index is open on
  // the same file, which shows that open_index does not take the lock.
  std::optional first = must(Index::open_locked(path, clock));
  EXPECT_TRUE(data.exists("state.lock"));
  EXPECT_EQ(must_fail(Index::open_locked(path, clock)).text(),
            "le connecteur Nimbrale est déjà en cours d'exécution sur ce PC");
  must(index.put_entry(id, "a", {}));

  first.reset();
  EXPECT_THAT(must(must(Index::open_locked(path, clock)).entries(id)), ElementsAre(Key("a")));
}

TEST_F(IndexTest, RemovesASubtreeByteForByte) {
  // The names hold _ and %, the wildcards of SQL's LIKE. As a pattern, "D_c%" would also catch
  // "Doc%/a", and "d_c%/a" too since LIKE ignores ASCII case. The characters . and 0 come just
  // before and after the slash, so these two siblings test the bounds of a range comparison.
  for (const char* rel : {"D_c%", "D_c%/a", "D_c%/é/b", "D_c%.txt", "D_c%0", "Doc%/a", "d_c%/a"}) {
    must(index.put_entry(id, rel, {}));
  }
  must(index.record_file_error(id, "D_c%/x", "raté"));
  must(index.record_file_error(id, "d_c%/x", "raté"));

  must(index.remove_entry(id, "D_c%"));

  EXPECT_THAT(must(index.entries(id)),
              ElementsAre(Key("D_c%.txt"), Key("D_c%0"), Key("Doc%/a"), Key("d_c%/a")));
  EXPECT_THAT(must(index.file_errors(id)), ElementsAre(Field(&FileError::rel, "d_c%/x")));
}

TEST_F(IndexTest, GivesEachEntryItsOwnValuesAndNoneOfTheOneBefore) {
  const Entry full{false, 4, 9, std::string(64, 'f'), "12", 11};
  const Entry shorter{false, 5, 10, "ab", std::nullopt, std::nullopt};
  // Full and empty entries alternate. If a reused statement kept a value of the row before, "b"
  // would show the digest or id of "a", and "d" those of "c".
  must(index.put_entry(id, "a", full));
  must(index.put_entry(id, "b", {}));
  must(index.put_entry(id, "c", full));
  must(index.put_entry(id, "d", shorter));

  EXPECT_THAT(must(index.entries(id)), ElementsAre(Pair("a", full), Pair("b", Entry{}),
                                                   Pair("c", full), Pair("d", shorter)));
}

TEST_F(IndexTest, CountsAFilesFailuresUntilItIsSent) {
  must(index.record_file_error(id, "a", "première"));
  clock.advance(5s);
  must(index.record_file_error(id, "a", "seconde"));
  // The second failure replaces the message and the time and raises the count to 2.
  EXPECT_THAT(must(index.file_errors(id)),
              ElementsAre(FileError{"a", "seconde", 2, TestClock::kStart + 5}));

  // Recording the entry as sent clears its error.
  must(index.put_entry(id, "a", {}));
  EXPECT_THAT(must(index.file_errors(id)), IsEmpty());
}

TEST_F(IndexTest, TellsTheFilesThatTheCheckCouldNotProveFromThoseNotSent) {
  must(index.record_check_error(id, "a", "verrouillé"));
  must(index.record_file_error(id, "b", "refusé"));
  must(index.record_check_error(id, "b", "verrouillé"));  // a send error is not hidden by a check
  EXPECT_THAT(must(index.file_errors(id)), ElementsAre(Field(&FileError::from_check, true),
                                                       Field(&FileError::from_check, false)));
  const FolderStats stats = must(index.stats(id));
  // The total includes the unverified file: two errors, one of them from the check.
  EXPECT_EQ(stats.error_count, 2);
  EXPECT_EQ(stats.unverified_count, 1);
}

TEST_F(IndexTest, DatesOnlySuccessfulPassesAsSuccesses) {
  must(index.finish_pass(id, FolderState::Partial, "un raté", 0));
  clock.advance(60s);
  must(index.finish_pass(id, FolderState::Error, std::nullopt, 3));

  const Folder folder = must(index.folder(id)).value();
  // A partial pass counts as a success, a failed one does not: the later error moves only the time
  // of the last run. Passing no message clears the former one.
  EXPECT_EQ(folder.last_success_at, TestClock::kStart);
  EXPECT_EQ(folder.last_run_at, TestClock::kStart + 60);
  EXPECT_EQ(folder.last_error, std::nullopt);
  EXPECT_EQ(folder.pending_deletions, 3);
}

// The window's answer names a revision: it must change with the question, and only with it.
TEST_F(IndexTest, ChangesTheHeldRevisionWithTheQuestionAndDropsAConfirmationOfAnother) {
  // Collects the revisions seen so far, so that a failed insertion reveals a repeated number.
  std::set<std::int64_t> seen;
  const auto revision = [&] { return must(index.folder(id)).value().held_revision; };
  const auto ask = [&](std::int64_t files, const std::vector<std::string>& items) {
    must(index.hold_items(id, files, items));
    return revision();
  };
  seen.insert(revision());
  const std::int64_t first = ask(2, {"a", "b"});
  // The order of the items is not part of the question, so the revision stays the same.
  EXPECT_EQ(ask(2, {"b", "a"}), first);
  // A pass that ends still waiting for the answer keeps the question and its revision.
  must(index.finish_pass(id, FolderState::ConfirmDeletions, std::nullopt, std::nullopt));
  EXPECT_EQ(revision(), first);
  seen.insert(first);

  must(index.confirm_held(id, first));
  EXPECT_EQ(must(index.folder(id)).value().confirmed_revision, first);
  // The changes are an item with the same count, then the count with the same items, then a return
  // to the first question. Even that return gets a new number, so an answer given to the earlier
  // display cannot apply to it.
  for (const auto& [files, items] : std::vector<std::pair<int, std::vector<std::string>>>{
           {2, {"a", "c"}}, {3, {"a", "c"}}, {2, {"a", "b"}}}) {
    EXPECT_TRUE(seen.insert(ask(files, items)).second) << files << " " << items.back();
    EXPECT_EQ(must(index.folder(id)).value().confirmed_revision, std::nullopt);
  }

  must(index.confirm_held(id, revision()));
  must(index.finish_pass(id, FolderState::Ok, std::nullopt, 0));
  // A successful pass withdraws the question, which changes the revision and drops the
  // confirmation. The second pass has nothing left to withdraw and changes nothing.
  EXPECT_TRUE(seen.insert(revision()).second);
  EXPECT_EQ(must(index.folder(id)).value().confirmed_revision, std::nullopt);
  must(index.finish_pass(id, FolderState::Ok, std::nullopt, 0));
  EXPECT_FALSE(seen.insert(revision()).second);
}

TEST_F(IndexTest, NeverGivesARemovedFoldersIdToAnother) {
  must(index.put_entry(id, "a", {}));
  must(index.record_file_error(id, "b", "raté"));
  must(index.save_upload(id, "c", {"nbrl-1", 1, 1, "00"}));
  must(index.hold_items(id, 1, {"d"}));
  must(index.delete_folder(id));

  // SQLite may give the highest deleted row id to the next row unless the table prevents it. Rows
  // left under the old number would then belong to an unrelated folder.
  EXPECT_GT(must(index.insert_folder(data.at("Photos"), "PC/Photos")), id);
  const FolderStats stats = must(index.stats(id));
  // Both counts are at least zero, so a sum of zero means that both are.
  EXPECT_EQ(stats.files + stats.error_count, 0);
  EXPECT_THAT(must(index.uploads(id)), IsEmpty());
  EXPECT_THAT(must(index.held_items(id)), IsEmpty());
}

// As the first releases wrote it.
constexpr const char* kFirstFormat = R"sql(
PRAGMA journal_mode = 'WAL';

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

INSERT INTO folders VALUES(1, '/Docs', 'PC/Docs', 5, 'confirm_deletions', 6, 6, 'retenu', 4, 25);
INSERT INTO folders VALUES(3, '/Photos', 'PC/Photos', 7, 'partial', 8, 8, NULL, NULL, 0);
INSERT INTO entries VALUES(1, 'a', 0, 4, 9, 'ab', '12', 10, 11);
INSERT INTO entries VALUES(3, 'b', 1, 0, 0, NULL, NULL, 10, NULL);
INSERT INTO file_errors VALUES(3, 'c', 'raté', 2, 12);
INSERT INTO uploads VALUES(3, 'd', 'nbrl-1', 20, 21, 'cd');
)sql";

std::vector<std::string> schema_of(const platform::Path& file) {
  Database conn = must(Database::open(file));
  // The format number comes first, then the text of each definition. Indexes that SQLite makes by
  // itself have no SQL and are skipped.
  std::vector<std::string> schema{std::to_string(must(conn.integer("PRAGMA user_version")))};
  must(conn.for_each_row("SELECT sql FROM sqlite_master WHERE sql NOT NULL ORDER BY name", {},
                         [&](SqlRow& row) { schema.emplace_back(row.text()); }));
  return schema;
}

TEST_F(IndexTest, UpgradesAnIndexOfTheFirstFormatWithNothingLost) {
  const platform::Path former = data.at("ancien.db");
  must(must(Database::open(former)).execute_batch(kFirstFormat));
  Index upgraded = must(open_index(former, clock));

  // The definitions are compared as text, so upgrading must leave the same wording as creating an
  // index from scratch.
  EXPECT_EQ(schema_of(former), schema_of(path));
  EXPECT_THAT(must(upgraded.folders()),
              ElementsAre(Folder{1, platform::Path("/Docs"), "PC/Docs", 5,
                                 FolderState::ConfirmDeletions, 6, 6, "retenu", 4, 25},
                          Folder{3, platform::Path("/Photos"), "PC/Photos", 7, FolderState::Partial,
                                 8, 8, std::nullopt, std::nullopt, 0}));
  EXPECT_THAT(must(upgraded.entries(1)),
              ElementsAre(Pair("a", Entry{false, 4, 9, "ab", "12", 11})));
  EXPECT_THAT(must(upgraded.file_errors(3)), ElementsAre(FileError{"c", "raté", 2, 12}));
  // The older table does not say where an error came from. The upgrade treats these rows as send
  // errors.
  EXPECT_THAT(must(upgraded.check_errors(3)), IsEmpty());
  EXPECT_EQ(must(upgraded.upload(3, "d")).value().upload_id, "nbrl-1");

  must(upgraded.expect_restore(3, "", {"d/e", "f"}));
  // Replaces only what was expected under "d": "d/e" gives way to "d/g", and "f" stays.
  must(upgraded.expect_restore(3, "d", {"d/g"}));
  EXPECT_EQ(must(upgraded.unrestored_items(3)), (RelSet{"d/g", "f"}));
  must(upgraded.delete_folder(3));
  // Only folder 1 is left, so counting from the rows present would give 2. The upgraded index must
  // remember that 3 was used.
  EXPECT_EQ(must(upgraded.insert_folder(data.at("Autre"), "PC/Autre")), 4);
  EXPECT_THAT(must(upgraded.entries(3)), IsEmpty());
  EXPECT_THAT(must(upgraded.uploads(3)), IsEmpty());
  EXPECT_EQ(must(upgraded.unrestored_count(3)), 0);
}

TEST_F(IndexTest, LeavesAnIndexOfALaterFormatAsItIs) {
  data.mkdir("plus récent");
  const platform::Path later = data.at("plus récent/state.db");
  {
    // The inner block closes the index, and SQLite then merges its write-ahead log and removes it.
    // Without this the folder would hold side files and the comparison below would mean little.
    Index written = must(open_index(later, clock));
    must(written.put_entry(must(written.insert_folder(data.at("Docs"), "PC/Docs")), "a", {}));
  }
  // A number above the one this code writes stands for a later format.
  must(must(Database::open(later)).execute_batch("PRAGMA user_version = 4"));
  const auto before = data.snapshot("plus récent");
  ASSERT_THAT(before, ElementsAre(Key("state.db")));

  EXPECT_EQ(must_fail(open_index(later, clock)).text(),
            "base locale créée par une version plus récente du connecteur Nimbrale : installez la "
            "dernière version du connecteur");
  // Refusing must leave every byte alone and create no file beside it.
  EXPECT_EQ(data.snapshot("plus récent"), before);
}

TEST_F(IndexTest, ToleratesAnUnknownStateButNoValueOfTheWrongType) {
  must(index.put_entry(id, "a", {}));
  // SQLite keeps text that is not a number in an integer column as text. Reading it must fail
  // rather than yield 0, whereas an unknown state falls back to new.
  run_sql("UPDATE folders SET state='futur'; UPDATE entries SET size='douze'");
  EXPECT_EQ(must(index.folder(id)).value().state, FolderState::New);
  EXPECT_TRUE(must_fail(index.entries(id)).is<EngineError::Database>());

  // A lone byte 0xff is not valid UTF-8, so the folder's path cannot be read as text.
  run_sql("UPDATE folders SET remote_path=CAST(x'ff' AS TEXT)");
  EXPECT_TRUE(must_fail(index.folders()).is<EngineError::Database>());
}

}  // namespace
}  // namespace nimbrale

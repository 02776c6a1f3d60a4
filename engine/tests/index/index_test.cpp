#include "engine/src/index/index.h"

#include <gmock/gmock.h>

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

class IndexTest : public testing::Test {
 protected:
  void run_sql(const char* sql) { must(must(Database::open(path)).execute_batch(sql)); }

  TestClock clock;
  TempDir data;
  platform::Path path = data.at("state.db");
  Index index = must(open_index(path, clock));
  FolderId id = must(index.insert_folder(data.at("Docs"), "PC/Docs"));
};

TEST_F(IndexTest, AdmitsOneEngineAtATime) {
  std::optional first = must(Index::open_locked(path, clock));
  EXPECT_TRUE(data.exists("state.lock"));
  EXPECT_EQ(must_fail(Index::open_locked(path, clock)).text(),
            "le connecteur Nimbrale est déjà en cours d'exécution sur ce PC");
  must(index.put_entry(id, "a", {}));

  first.reset();
  EXPECT_THAT(must(must(Index::open_locked(path, clock)).entries(id)), ElementsAre(Key("a")));
}

TEST_F(IndexTest, RemovesASubtreeByteForByte) {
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

TEST_F(IndexTest, CountsAFilesFailuresUntilItIsSent) {
  must(index.record_file_error(id, "a", "première"));
  clock.advance(5s);
  must(index.record_file_error(id, "a", "seconde"));
  EXPECT_THAT(must(index.file_errors(id)),
              ElementsAre(FileError{"a", "seconde", 2, TestClock::kStart + 5}));

  must(index.put_entry(id, "a", {}));
  EXPECT_THAT(must(index.file_errors(id)), IsEmpty());
}

TEST_F(IndexTest, DatesOnlySuccessfulPassesAsSuccesses) {
  must(index.finish_pass(id, FolderState::Partial, "un raté", 0));
  clock.advance(60s);
  must(index.finish_pass(id, FolderState::Error, std::nullopt, 3));

  const Folder folder = must(index.folder(id)).value();
  EXPECT_EQ(folder.last_success_at, TestClock::kStart);
  EXPECT_EQ(folder.last_run_at, TestClock::kStart + 60);
  EXPECT_EQ(folder.last_error, std::nullopt);
  EXPECT_EQ(folder.pending_deletions, 3);
}

TEST_F(IndexTest, LeavesNothingOfARemovedFolderToTheHeirOfItsId) {
  must(index.put_entry(id, "a", {}));
  must(index.record_file_error(id, "b", "raté"));
  must(index.save_upload(id, "c", {"nbrl-1", 1, 1, "00"}));
  must(index.delete_folder(id));

  ASSERT_EQ(must(index.insert_folder(data.at("Photos"), "PC/Photos")), id);
  const FolderStats stats = must(index.stats(id));
  EXPECT_EQ(stats.files + stats.error_count, 0);
  EXPECT_THAT(must(index.uploads(id)), IsEmpty());
}

TEST_F(IndexTest, ToleratesAnUnknownStateButNoValueOfTheWrongType) {
  must(index.put_entry(id, "a", {}));
  run_sql("UPDATE folders SET state='futur'; UPDATE entries SET size='douze'");
  EXPECT_EQ(must(index.folder(id)).value().state, FolderState::New);
  EXPECT_TRUE(must_fail(index.entries(id)).is<EngineError::Database>());

  run_sql("UPDATE folders SET remote_path=CAST(x'ff' AS TEXT)");
  EXPECT_TRUE(must_fail(index.folders()).is<EngineError::Database>());
}

}  // namespace
}  // namespace nimbrale

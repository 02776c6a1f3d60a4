/*
 * Tests change notification at two levels, on real directories. The first fixture uses the
 * watcher, which reports from elsewhere through a callback, so its tests wait until the expected
 * path turns up in a guarded set. The second one asks the change source directly and waits on the
 * test's own thread. Steps depend on their order: the news of one step has to be used up before
 * the next, or it would be taken for that of the next.
 */
#include "platform/src/system/watcher.h"

#include <gtest/gtest.h>

#include <set>

#include "base/src/guarded.h"
#include "platform/src/system/change_source.h"
#include "platform/testing/disk.h"
#include "tests/support/expect.h"
#include "tests/support/temp_dir.h"

namespace nimbrale::platform {
namespace {

using namespace std::chrono_literals;
using News = ChangeSource::News;

class Watching : public testing::Test {
 protected:
  Watching() {
    dir.mkdir("root");
    must(watcher->watch(root));
  }

  bool hears(const Path& path) {
    // Removes the path that it finds, so each call needs fresh news.
    return eventually([&] { return heard.access()->erase(path.bytes()) > 0; });
  }

  void expect_death_and_revival() {
    // The watcher tells of a dead watch by giving an empty path.
    ASSERT_TRUE(hears(Path()));
    EXPECT_FALSE(watcher->is_watching(root));
    dir.mkdir("root");
    must(watcher->watch(root));
    // Forgets what came before, so that the news awaited below can only be of the new watch.
    heard.exchange({});
    dir.write("root/again", "");
    EXPECT_TRUE(hears(root));
  }

  TempDir dir;
  Path root = dir.at("root");
  // Declared before the watcher, whose callback writes into it, so that the watcher is destroyed
  // first.
  Guarded<std::set<std::string>> heard;
  std::unique_ptr<Watcher> watcher =
      must(create_watcher([this](const Path& path) { heard.access()->insert(path.bytes()); }));
};

TEST_F(Watching, NamesTheRootThatChangedAsItWasGiven) {
  dir.mkdir("other");
  // The bytes are compared, so news has to carry the path in the spelling that was given to watch.
  const Path other = dir.path() / "other/";
  must(watcher->watch(other));
  dir.write("root/a", "");
  EXPECT_TRUE(hears(root));

  watcher->unwatch(root);
  EXPECT_FALSE(watcher->is_watching(root));
  heard.exchange({});
  dir.write("root/b", "");
  dir.write("other/b", "");
  // Waiting for this later change gives a watch wrongly left on root the time to speak.
  EXPECT_TRUE(hears(other));
  EXPECT_FALSE(heard.access()->contains(root.bytes()));
  EXPECT_TRUE(watcher->is_watching(other));
}

TEST_F(Watching, RefusesWhatIsNoDirectory) {
  dir.write("file", "");
  for (const char* name : {"file", "missing"}) {
    EXPECT_FALSE(watcher->watch(dir.at(name))) << name;
    EXPECT_FALSE(watcher->is_watching(dir.at(name))) << name;
  }
}

TEST_F(Watching, DiesWhenItsRootIsDeleted) {
  if (test::runs_under_wine()) GTEST_SKIP() << "Wine tells nobody that a deletion is pending";
  dir.remove("root");
  // A deletion can stay pending while the directory is held open, and a new one can be made under
  // that name only once it is gone.
  EXPECT_TRUE(eventually([&] { return !dir.exists("root"); }));
  expect_death_and_revival();
}

TEST_F(Watching, DiesWhenAnotherDirectoryTakesThePlaceOfItsRoot) {
  // The watched directory lives on under another name, so the watcher has to notice that its path
  // now leads to a different one.
  dir.rename("root", "moved");
  dir.mkdir("root");
  expect_death_and_revival();
}

// Without a thread in between, it can be told that a step gave no news.
class Changes : public testing::Test {
 protected:
  Changes() {
    dir.write("root/a", "content");
    dir.write("root/old/deep/a", "content");
    dir.mkdir("outside/deep");
    // Opened last, so that building the tree is no news.
    source = must(ChangeSource::open(dir.at("root")));
  }

  // Gathers news until 100 ms pass in silence and gives the highest value seen, or stops at once
  // when the source has died. Only the first wait uses the given patience. The maximum goes by the
  // order of the enumerators, so None has to come first.
  News drain(std::chrono::milliseconds patience = 100ms) {
    News all = News::None;
    for (News news = source->wait(patience, {}); news != News::None;
         news = source->wait(100ms, {})) {
      all = std::max(all, news);
      if (news == News::Died) break;
    }
    return all;
  }

  // A long patience costs nothing when news comes, and lost events or a death do not count as a
  // change.
  bool changed() { return drain(60s) == News::Changed; }

  TempDir dir;
  std::unique_ptr<ChangeSource> source;
};

TEST_F(Changes, ReadingIsNoneButWritingRenamingAndDeletingAre) {
  (void)dir.snapshot("root");
  EXPECT_TRUE(source->root_is_in_place());
  EXPECT_EQ(drain(), News::None);

  dir.write("root/a", "changed");
  EXPECT_TRUE(changed());
  dir.rename("root/a", "root/b");
  EXPECT_TRUE(changed());
  dir.remove("root/b");
  EXPECT_TRUE(changed());
}

TEST_F(Changes, CoverDirectoriesThatAppearLater) {
  dir.mkdir("root/new");
  EXPECT_TRUE(changed());
  if (test::runs_under_wine()) {
    // Wine's server starts to watch a new folder a while after it appears, and misses what is
    // written there before: on a busy machine, that can be the first write.
    EXPECT_TRUE(eventually([&] {
      dir.write("root/new/a", "");
      return drain(1s) == News::Changed;
    }));
    return;
  }
  dir.write("root/new/a", "");
  EXPECT_TRUE(changed());
}

TEST_F(Changes, FollowDirectoriesThatMoveInAroundAndOut) {
  if (test::runs_under_wine()) GTEST_SKIP() << "Wine only watches directories that it saw created";
  dir.write("root/old/deep/a", "changed");
  EXPECT_TRUE(changed());

  dir.rename("outside", "root/in");
  // Moved again at once, with no news read in between, so the source may find the directory
  // already gone from the place where it arrived.
  dir.rename("root/in", "root/old/moved");
  EXPECT_TRUE(changed());
  // This folder came along inside the moved one, so the source must cover what is beneath a
  // newcomer too.
  dir.mkdir("root/old/moved/deep/new");
  EXPECT_TRUE(changed());
  dir.write("root/old/moved/deep/new/a", "");
  EXPECT_TRUE(changed());

  dir.rename("root/old", "out");
  EXPECT_TRUE(changed());
  // Gone from the root, the directory must have been dropped, though it was watched under its
  // former path.
  dir.write("out/moved/deep/a", "");
  EXPECT_EQ(drain(), News::None);
}

TEST_F(Changes, AFloodIsReportedAsLostEventsAndTheWatchGoesOn) {
  // More than inotify's queue, and far more than the buffer on Windows.
  for (int n = 0; n < 5000; ++n) {
    dir.rename("root/a", "root/b");
    dir.rename("root/b", "root/a");
  }
  // Its creation falls among the lost events, so the source can only cover it by looking through
  // the tree again.
  dir.mkdir("root/unseen");
  EXPECT_EQ(drain(60s), News::EventsLost);
  dir.write("root/unseen/a", "");
  EXPECT_TRUE(changed());
}

// Made after the watch begins, since Wine only watches the directories that it saw created. On
// Windows the folder is given in capitals, as a path from elsewhere could be.
class LeftOutChanges : public Changes {
 protected:
  LeftOutChanges() {
    // Replaces the source that the base class opened, which leaves nothing out.
    source = must(ChangeSource::open(dir.at("root"), LeftOut(dir.at("root"), dir.at(left_out))));
  }

  const char* left_out = test::kCaseSensitiveNames ? "root/données" : "root/DONNÉES";
};

TEST_F(LeftOutChanges, AreNoNewsButTheRestIs) {
  dir.mkdir("root/données");
  dir.write("root/données/service.log", "une ligne");
  dir.write("root/données/index/state.db", "écrit");
  dir.rename("root/données/service.log", "root/données/service.old.log");
  EXPECT_EQ(drain(500ms), News::None);

  // Begins with the same letters as the folder left out but is another name, so it must be
  // reported.
  dir.write("root/données-2", "");
  EXPECT_TRUE(changed());
  dir.write("root/a", "changed");
  EXPECT_TRUE(changed());
}

}  // namespace
}  // namespace nimbrale::platform

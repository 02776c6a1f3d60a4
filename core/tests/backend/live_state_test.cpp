/*
 * Feeds engine events to a LiveState one at a time and compares the copy taken after each. The
 * tests settle which event sets a field and which one clears it, and that an event counts only
 * under the id of the current run. Times are plain numbers of seconds given by the test, so no
 * clock is involved.
 */
#include "core/src/backend/live_state.h"

#include <gmock/gmock.h>

namespace nimbrale {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::Pair;

class LiveStateTest : public testing::Test {
 protected:
  template <class Event>
  Live after(Event event, std::int64_t now = 0) {
    live_.apply(run_, {std::move(event)}, now);
    return live_.copy();
  }

  Live after_failure(FailureKind kind, FolderId folder, std::int64_t now = 0) {
    // The 60 s delay is added to now: a network failure at 500 gives a retry at 560, a wait told
    // at 200 ends at 260.
    return after(EngineEvent::Failed{"raison", kind, folder, 60s}, now);
  }

  Live after_pass(FolderId folder) { return after(EngineEvent::SyncFinished{{}, folder}); }

  LiveState live_;
  // Must stay below live_, since members are initialised in the order of their declaration.
  LiveState::RunId run_ = live_.begin_run();
};

TEST_F(LiveStateTest, FollowsAPassUntilTheEngineIsIdle) {
  EXPECT_EQ(after(EngineEvent::PassStarted{4}).busy_folder, 4);
  EXPECT_EQ(after(Activity{Activity::Scan, 4, "", 0, 0}).current, (Current{"scan", "", 0, 0}));
  EXPECT_EQ(after(Activity{Activity::Upload, 4, "a", 1, 2}).current,
            (Current{"upload", "a", 1, 2}));
  EXPECT_EQ(after(Activity{Activity::Delete, 4, "b", 0, 0}).current.value().action, "delete");
  EXPECT_EQ(after(Activity{Activity::Verify, 4, "c", 0, 0}).current.value().action, "verify");
  const Live finished = after_pass(4);
  // The end of a pass clears the current action only; the folder stays busy until Idle.
  EXPECT_EQ(finished.busy_folder, 4);
  EXPECT_FALSE(finished.current);
  EXPECT_FALSE(after(EngineEvent::Idle{}).busy_folder);
}

TEST_F(LiveStateTest, AnyFinishedPassEndsAnOutageButOnlyItsOwnFailure) {
  after_failure(FailureKind::Quota, 1);
  after_failure(FailureKind::Other, 2);
  after_failure(FailureKind::Network, 3, 100);
  after_failure(FailureKind::Network, 3, 500);
  const Live troubled = after_failure(FailureKind::Auth, 3);
  // The outage keeps the time of its first failure, 100, while the retry follows the latest one.
  EXPECT_EQ(troubled.offline_since, 100);
  EXPECT_EQ(troubled.retry_at, 560);
  EXPECT_TRUE(troubled.auth_lost);

  const Live recovered = after_pass(2);
  EXPECT_FALSE(recovered.offline_since || recovered.retry_at || recovered.auth_lost);
  EXPECT_THAT(recovered.failures, ElementsAre(Pair(1, "raison")));
}

// The server is there and asks for time: nothing is offline, and no folder has failed.
TEST_F(LiveStateTest, TellsAWaitAsNeitherAnOutageNorAFailure) {
  after_failure(FailureKind::Network, 1, 100);
  after_failure(FailureKind::Other, 2, 100);
  const Live waiting = after_failure(FailureKind::Wait, 2, 200);
  EXPECT_EQ(waiting.wait_until, 260);
  EXPECT_FALSE(waiting.offline_since || waiting.retry_at);
  EXPECT_THAT(waiting.failures, testing::IsEmpty());

  // Folder 1 ends the wait although folder 2 reported it: a wait concerns the server, not one
  // folder.
  EXPECT_FALSE(after_pass(1).wait_until);
}

// A failure once the wait is over is told as what it is, not as the wait that came before it.
TEST_F(LiveStateTest, EndsAWaitAtTheNextFailure) {
  for (const FailureKind kind : {FailureKind::Network, FailureKind::Other, FailureKind::Auth}) {
    SCOPED_TRACE(static_cast<int>(kind));
    after_failure(FailureKind::Wait, 1, 100);
    const Live failed = after_failure(kind, 1, 200);
    EXPECT_FALSE(failed.wait_until);
    EXPECT_TRUE(failed.offline_since || !failed.failures.empty() || failed.auth_lost);
    // Clears what this kind left behind; otherwise the outage of the first round would satisfy the
    // check above in the later ones.
    after_pass(1);
  }
}

TEST_F(LiveStateTest, OnlyAPassThatChangedSomethingAsksForTheSpaceAgain) {
  after_pass(1);
  EXPECT_FALSE(live_.take_space_changed());
  EngineEvent::VerifyFinished verified;
  verified.report.sync.deleted = 1;
  after(verified);
  // A pass without changes must not take back the request that the verification's deletion raised.
  after_pass(1);
  EXPECT_TRUE(live_.take_space_changed());
  EXPECT_FALSE(live_.take_space_changed());
}

TEST_F(LiveStateTest, IgnoresARunThatWasReplaced) {
  live_.reset();
  EXPECT_EQ(after_failure(FailureKind::Auth, 1), Live());

  live_.begin_run();
  const Live fresh = live_.copy();
  // The old id is refused by each entry point, not just by apply.
  live_.fail_run(run_, "trop tard");
  live_.end_run(run_);
  EXPECT_EQ(after(EngineEvent::PassStarted{1}), fresh);
}

}  // namespace
}  // namespace nimbrale

#include "engine/src/service/loop.h"

#include <fmt/core.h>

#include <algorithm>
#include <set>

#include "base/src/overloaded.h"
#include "devserver/src/dav/multistatus.h"
#include "engine/tests/protected_folder.h"
#include "tests/support/log_capture.h"

namespace nimbrale {
namespace {

using namespace std::chrono_literals;
using devserver::Fault;
using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;

class Loop : public ProtectedFolder {
 protected:
  using Outcomes = std::vector<std::string>;

  /// How the passes of one tick ended.
  Outcomes tick_after(Clock::Duration wait) {
    clock.advance(wait);
    loop.tick();
    return std::exchange(outcomes_, {});
  }

  /// The watcher reports in real time. The steps are too short to reach the hourly pass.
  bool ticks_until(const std::function<bool()>& condition) {
    return eventually([&] {
      tick_after(100ms);
      return condition();
    });
  }

  void add_second_folder() {
    disk.write("Photos/p", "x");
    must(engine.add_folder(disk.at("Photos")));
  }

  /// Runs on every event, as the engine's observer would.
  std::function<void(const EngineEvent&)> on_event = [](const EngineEvent&) {};
  EngineControl control;
  EngineLoop loop{engine, {}, control, [this](const EngineEvent& event) { note(event); }};

 private:
  void note(const EngineEvent& event) {
    on_event(event);
    using E = EngineEvent;
    const auto add = [&](std::string outcome) { outcomes_.push_back(std::move(outcome)); };
    std::visit(Overloaded{
                   [&](const E::SyncFinished& e) { add(fmt::format("sync {}", e.folder)); },
                   [&](const E::VerifyFinished& e) { add(fmt::format("verify {}", e.folder)); },
                   [&](const E::Failed& e) {
                     add(fmt::format("failed {} for {}", e.folder, e.retry_delay.count()));
                   },
                   [&](const E::Idle&) { add("idle"); },
                   [](const auto&) {},
               },
               event.what);
  }

  Outcomes outcomes_;
};

// Each file of the first whole copy was proved as it went up: the first check is a day later.
TEST_F(Loop, SyncsEveryHourAndVerifiesADayAfterTheFirstWholeCopy) {
  write("f", "x");
  EXPECT_THAT(tick_after(0s), ElementsAre("sync 1"));
  EXPECT_EQ(folder().last_verify_at, clock.now_unix_secs());
  EXPECT_THAT(tick_after(1s), ElementsAre("idle"));
  EXPECT_THAT(tick_after(3598s), IsEmpty());
  EXPECT_THAT(tick_after(1s), ElementsAre("sync 1"));
  EXPECT_THAT(tick_after(22h), ElementsAre("sync 1"));
  EXPECT_THAT(tick_after(1h), ElementsAre("verify 1"));
  EXPECT_THAT(tick_after(1h), ElementsAre("sync 1"));
  EXPECT_THAT(tick_after(23h), ElementsAre("verify 1"));
}

// Each start of the service is a timed pass. Had it checked what the cut copies had sent, a PC
// that is stopped each evening would never finish its first copy.
TEST_F(Loop, TakesUpACutFirstCopyWithoutCheckingWhatItSent) {
  write_many("f", 10);
  std::size_t sent = 0;
  for (int life = 1; life <= 3; ++life) {
    SCOPED_TRACE(life);
    EngineControl restarted;
    EngineLoop started(engine, {}, restarted, [](const EngineEvent&) {});
    server.clear_requests();
    server.inject({"PUT"}, Fault::hook([&](const auto&) { restarted.stop(); }).skipping(1).once());
    started.tick();
    EXPECT_EQ(requests("PUT"), 2U);
    EXPECT_LE(requests("PATCH"), 2U);
    EXPECT_GT(on_server().size(), sent);
    sent = on_server().size();
    EXPECT_EQ(folder().last_success_at, std::nullopt);
  }
  EXPECT_THAT(tick_after(0s), ElementsAre("sync 1"));
  EXPECT_EQ(on_server(), on_disk());
  EXPECT_THAT(tick_after(1h), ElementsAre("sync 1"));
}

TEST_F(Loop, AVerifyRecordedWhileTheDateWasAheadLeavesTheNextOneDueOnceTheDateIsBack) {
  constexpr auto kThreeYears = std::chrono::hours(24 * 365 * 3);
  EXPECT_THAT(tick_after(0s), ElementsAre("sync 1"));
  clock.move_date(kThreeYears);
  EXPECT_THAT(tick_after(1h), ElementsAre("verify 1"));
  clock.move_date(-kThreeYears);
  EXPECT_THAT(tick_after(1h), ElementsAre("verify 1"));
  EXPECT_THAT(tick_after(1h), ElementsAre("sync 1"));
}

TEST_F(Loop, RunsANewFolderAsSoonAsItIsWoken) {
  tick_after(0s);
  add_second_folder();
  control.wake();
  EXPECT_THAT(tick_after(0s), ElementsAre("sync 1", "sync 2"));
}

TEST_F(Loop, BacksOffFurtherAtEachFailureThatIsNoOutageUntilWoken) {
  server.inject({"PROPFIND"}, Fault::status(403));
  std::chrono::seconds wait = 0s;
  for (const auto delay : {60s, 300s, 900s, 1800s, 3600s, 3600s}) {
    EXPECT_THAT(tick_after(wait), ElementsAre(fmt::format("failed 1 for {}", delay.count())));
    EXPECT_THAT(tick_after(delay - 1s), ElementsAre("idle"));
    wait = 1s;
  }
  control.wake();
  EXPECT_THAT(tick_after(0s), ElementsAre("failed 1 for 60"));
}

// Ten minutes of 503 to every request: a single question a minute, and the pass within a minute
// of the server's return, as the page says.
TEST_F(Loop, AsksAServerOutOfReachOnceAMinuteAndSendsWithinAMinuteOfItsReturn) {
  EXPECT_THAT(tick_after(0s), ElementsAre("sync 1"));
  EXPECT_THAT(tick_after(1s), ElementsAre("idle"));
  const auto outage = server.inject({}, Fault::status(503));
  write("f", "x");
  control.wake();
  EXPECT_THAT(tick_after(0s), ElementsAre("failed 1 for 60"));
  EXPECT_THAT(tick_after(1s), ElementsAre("idle"));
  for (int minute = 1; minute < 10; ++minute) {
    server.clear_requests();
    EXPECT_THAT(tick_after(30s), IsEmpty());
    EXPECT_THAT(tick_after(30s), ElementsAre("failed 1 for 60"));
    EXPECT_EQ(requests(), 1U);
  }
  outage.clear();
  EXPECT_THAT(tick_after(30s), IsEmpty());
  EXPECT_THAT(tick_after(30s), Contains("sync 1"));
  EXPECT_EQ(on_server(), on_disk());
}

TEST_F(Loop, PostponesAllFoldersOnlyForAFailureThatConcernsThemAll) {
  add_second_folder();
  const auto outage = server.inject({}, Fault::status(500));
  EXPECT_THAT(tick_after(0s), ElementsAre("failed 1 for 60"));
  EXPECT_THAT(tick_after(59s), ElementsAre("idle"));

  // The question that tells the server back is answered; the pass that follows is refused.
  outage.clear();
  server.inject({"PROPFIND", "Docs"}, Fault::status(403).once());
  EXPECT_THAT(tick_after(1s), ElementsAre("failed 1 for 60", "sync 2"));

  // A folder that the server cannot read, at every try, while it answers all else, is that
  // folder's trouble alone.
  server.inject({"PROPFIND", "Docs"}, Fault::status(500));
  disk.write("Photos/q", "y");
  control.wake();
  EXPECT_THAT(tick_after(60s), ElementsAre(testing::StartsWith("failed 1 for"), "sync 2"));
  EXPECT_EQ(cloud.read("Sauvegardes PC/PC-01/Photos/q"), "y");
}

// Every upload answered so: the pass ends at the first, and the folder backs off as asked.
TEST_F(Loop, LeavesAServerThatAsksToWaitAloneForAsLongAsItAsks) {
  write_many("f", 30);
  const struct {
    int status;
    int asked;
    bool as_date;
    int delay;
  } cases[] = {{429, 120, false, 120}, {503, 200, true, 200}, {429, 86'400, false, 3600}};
  for (const auto& [status, asked, as_date, delay] : cases) {
    SCOPED_TRACE(asked);
    const std::string after =
        as_date ? devserver::http_date(clock.now_unix_secs() + asked) : std::to_string(asked);
    server.clear_faults();
    server.clear_requests();
    server.inject({"PUT"}, Fault::answer(status, "", {{"Retry-After", after}}));
    control.wake();

    EXPECT_THAT(tick_after(0s), ElementsAre(fmt::format("failed 1 for {}", delay)));
    EXPECT_THAT(tick_after(std::chrono::seconds(delay) - 1s), ElementsAre("idle"));
    EXPECT_EQ(server.requests({"PUT"}).size(), 1U);
    // Waiting as asked is no failure of the folder's.
    EXPECT_EQ(folder().state, FolderState::New);
    EXPECT_EQ(folder().last_error, std::nullopt);
    EXPECT_THAT(file_errors(), IsEmpty());
  }
}

// Asked again at once, it would refuse each of the other files in turn.
TEST_F(Loop, LeavesAServerThatAsksToWaitWithoutSayingHowLongAloneForAMinute) {
  write_many("f", 30);
  for (const char* after : {"", "1.5", "99999999999999999999"}) {
    SCOPED_TRACE(after);
    server.clear_faults();
    server.clear_requests();
    devserver::Headers headers;
    if (*after != '\0') headers.emplace_back("Retry-After", after);
    server.inject({"PUT"}, Fault::answer(429, "", headers));
    control.wake();

    EXPECT_THAT(tick_after(0s), ElementsAre("failed 1 for 60"));
    EXPECT_THAT(tick_after(59s), ElementsAre("idle"));
    EXPECT_EQ(server.requests({"PUT"}).size(), 1U);
    // Waiting as asked is no failure of the folder's.
    EXPECT_EQ(folder().state, FolderState::New);
    EXPECT_EQ(folder().last_error, std::nullopt);
    EXPECT_THAT(file_errors(), IsEmpty());
  }
}

// Each limit of a storm is waited out as asked, and no longer: the wait does not grow as a
// back-off does.
TEST_F(Loop, SendsAsSoonAsAStormOfRateLimitsIsOver) {
  write_many("f", 3);
  const auto storm = server.inject({}, Fault::answer(429, "", {{"Retry-After", "60"}}));
  EXPECT_THAT(tick_after(0s), ElementsAre("failed 1 for 60"));
  for (int minute = 1; minute < 10; ++minute) {
    EXPECT_THAT(tick_after(59s), ElementsAre("idle"));
    EXPECT_THAT(tick_after(1s), ElementsAre("failed 1 for 60"));
  }
  storm.clear();
  EXPECT_THAT(tick_after(59s), ElementsAre("idle"));
  EXPECT_THAT(tick_after(1s), ElementsAre("sync 1"));
  EXPECT_EQ(on_server(), on_disk());
}

TEST_F(Loop, SpendsAConfirmationOnOneSyncPass) {
  write("f", "x");
  sync();
  remove("f");
  sync();
  control.confirm_deletions(id, {1, folder().held_revision});
  EXPECT_THAT(tick_after(0s), ElementsAre("sync 1"));
  EXPECT_THAT(on_server(), IsEmpty());

  write("g", "x");
  sync();
  remove("g");
  control.wake();
  tick_after(0s);
  EXPECT_EQ(folder().state, FolderState::ConfirmDeletions);
}

TEST_F(Loop, EndsAStoppedPassWithoutAWord) {
  write_many("f", 2);
  add_second_folder();
  server.inject({"PUT"}, Fault::hook([&](const auto&) { control.stop(); }));
  EXPECT_THAT(tick_after(0s), IsEmpty());
  EXPECT_EQ(requests("PUT"), 1U);
}

TEST_F(Loop, RunsNoPassOfAFolderBeingRestoredIntoUntilTheRestoreEnds) {
  add_second_folder();
  control.begin_restore(id);
  EXPECT_THAT(tick_after(0s), ElementsAre("sync 2"));
  control.wake();
  EXPECT_THAT(tick_after(2h), ElementsAre("sync 2"));
  EXPECT_EQ(folder().state, FolderState::New);

  control.end_restore(id);
  EXPECT_THAT(tick_after(0s), ElementsAre("sync 1", "sync 2"));
}

TEST_F(Loop, DeletesNothingOnceARestoreBeginsAndGoesOnWithTheOtherFolders) {
  write_many("f", 2);
  tick_after(0s);
  add_second_folder();
  remove("f0");
  write("g", "x");
  server.inject({"PUT", "Docs/g"}, Fault::hook([&](const auto&) { control.begin_restore(id); }));
  const Folder before = folder();

  control.wake();
  EXPECT_THAT(tick_after(1s), ElementsAre("sync 2"));
  EXPECT_EQ(requests("DELETE"), 0U);
  EXPECT_EQ(folder().last_run_at, before.last_run_at);
  EXPECT_THAT(tick_after(1s), ElementsAre("idle"));

  control.end_restore(id);
  EXPECT_THAT(tick_after(0s), ElementsAre("sync 1", "sync 2"));
  EXPECT_EQ(on_server(), on_disk());
}

// The watcher may have missed it; but files that come and go must not run pass after pass.
TEST_F(Loop, TakesAFileGoneBeforeItsSendingForAChangeThatMustSettle) {
  write("a", "1");
  write("b", "1");
  tick_after(0s);
  write("a", "2");
  write("b", "2");
  server.inject({"PUT", "Docs/a"},
                Fault::hook([&](const auto&) { remove("b"); }).after_handling().once());
  control.wake();
  EXPECT_THAT(tick_after(1s), ElementsAre("sync 1"));
  const Clock::Instant gone = clock.monotonic();

  for (int tick = 0; tick < 9; ++tick) {
    EXPECT_THAT(tick_after(500ms), testing::Not(Contains("sync 1")));
  }
  // The watcher's own report of it may come later, which only the longest wait bounds.
  while (std::ranges::count(tick_after(500ms), "sync 1") == 0) {
    ASSERT_LE(clock.monotonic() - gone, 30s);
  }
  EXPECT_EQ(on_server(), on_disk());
  EXPECT_EQ(folder().state, FolderState::Ok);
}

// A restore that is over by the time the pass comes to its deletions has still written what the
// pass's look at the disk found missing.
class RestoreDuringAPass : public Loop, public testing::WithParamInterface<bool> {};

TEST_P(RestoreDuringAPass, LeavesTheRestoredFileOnTheServer) {
  const bool begins_before_the_scan = GetParam();
  write_many("f", 2);
  tick_after(0s);
  add_second_folder();
  remove("f0");
  write("g", "x");
  const Folder docs = folder();
  Engine restorer = open_engine();
  on_event = [&](const EngineEvent& event) {
    const auto* started = std::get_if<EngineEvent::PassStarted>(&event.what);
    if (begins_before_the_scan && started != nullptr && started->folder == id) {
      control.begin_restore(id);
    }
  };
  server.inject({"PUT", "Docs/g"}, Fault::hook([&](const auto&) {
                                     if (!begins_before_the_scan) control.begin_restore(id);
                                     must(restorer.restore(docs, "f0", {}));
                                     control.end_restore(id);
                                   }).once());
  server.clear_requests();

  control.wake();
  EXPECT_THAT(tick_after(1s), ElementsAre("sync 2"));
  EXPECT_EQ(requests("DELETE"), 0U);
  EXPECT_EQ(folder().last_run_at, docs.last_run_at);

  EXPECT_THAT(tick_after(0s), ElementsAre("sync 1", "sync 2"));
  EXPECT_EQ(on_server(), on_disk());
  EXPECT_EQ(requests("DELETE"), 0U);
  EXPECT_THAT(server.requests({"PUT", "Docs/f0"}), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Begins, RestoreDuringAPass, testing::Bool(), [](const auto& info) {
  return info.param ? "BeforeTheScan" : "WhileAFileIsSent";
});

TEST_F(Loop, FollowsTheDiskAlsoAfterTheRootWentAndCameBack) {
  const LogCapture log;
  tick_after(0s);
  write("avant", "x");
  ASSERT_TRUE(ticks_until([&] { return cloud.exists(remote("avant")); }));

  disk.rename("Docs", "Déplacé");
  ASSERT_TRUE(ticks_until([&] { return folder().state == FolderState::RootMissing; }));
  tick_after(11s);
  EXPECT_THAT(log.lines(),
              Contains(testing::StartsWith("WARN nimbrale_sync::service: surveillance de ")));

  write("retour", "x");
  EXPECT_THAT(tick_after(11s), ElementsAre("sync 1"));
  write("après", "x");
  EXPECT_TRUE(ticks_until([&] { return cloud.exists(remote("après")); }));
}

TEST_F(Loop, SendsWhatHasComeAtLeastEveryHalfMinuteWhileChangesKeepComing) {
  tick_after(0s);

  // Moved in whole, so that each file is one event. The clock waits for the loop's watcher, which
  // tells on a thread of its own.
  std::set<std::string> written;
  std::optional<Clock::Instant> first_unseen;
  int passes = 0;
  for (int second = 0; second < 70; second += 2) {
    if (second < 60) {
      const std::string name = fmt::format("f{:02}", second);
      disk.write("entrant", name);
      disk.rename("entrant", local(name));
      ASSERT_TRUE(eventually([&] { return loop.has_untaken_changes(); }));
      written.insert(name);
      if (!first_unseen) first_unseen = clock.monotonic();
    }
    for (const auto step : {0ms, 500ms, 500ms, 500ms}) {
      if (std::ranges::count(tick_after(step), "sync 1") == 0) continue;
      ++passes;
      const Clock::Duration waited = clock.monotonic() - *first_unseen;
      EXPECT_GE(waited, 30s) << "pass " << passes;
      EXPECT_LE(waited, 30500ms) << "pass " << passes;
      std::set<std::string> sent;
      for (const auto& item : on_server()) sent.insert(item.first);
      EXPECT_EQ(sent, written) << "pass " << passes;
      first_unseen.reset();
    }
    clock.advance(500ms);
  }
  EXPECT_EQ(passes, 2);
}

TEST(Schedule, WaitsForChangesToSettleAndIgnoresThemWhileBackingOff) {
  const Clock::Instant start;
  Schedule schedule(5s, 30s, 3600s);
  schedule.note_success(1, start);
  schedule.note_change(1, start);
  schedule.note_change(1, start + 4s);
  EXPECT_EQ(schedule.due(1, start + 8s), Schedule::Due::No);
  EXPECT_EQ(schedule.due(1, start + 9s), Schedule::Due::Changes);

  schedule.note_failure(1, start + 9s);
  EXPECT_EQ(schedule.due(1, start + 68s), Schedule::Due::No);
  EXPECT_EQ(schedule.due(1, start + 69s), Schedule::Due::Timer);

  schedule.note_success(1, start + 69s);
  schedule.note_change(1, start + 70s);
  EXPECT_EQ(schedule.due(1, start + 75s), Schedule::Due::Changes);
}

// Ticks every 500 ms, as the loop does, through a minute with a change every 2 s.
TEST(Schedule, LetsChangesThatNeverSettleWaitNoLongerThanHalfAMinute) {
  const Clock::Instant start;
  Schedule schedule(5s, 30s, 3600s);
  schedule.note_success(1, start);
  std::vector<Clock::Duration> passes;
  for (Clock::Duration t{}; t <= 90s; t += 500ms) {
    const bool storm = t < 60s && t % 2s == Clock::Duration{};
    if (storm || t == 80s) schedule.note_change(1, start + t);
    if (schedule.due(1, start + t) == Schedule::Due::No) continue;
    passes.push_back(t);
    schedule.note_start(1);
    schedule.note_success(1, start + t);
  }
  EXPECT_THAT(passes, ElementsAre(30s, 62s, 85s));
}

}  // namespace
}  // namespace nimbrale

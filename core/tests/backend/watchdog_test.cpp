/*
 * Checks when the backend reports the computer's state to the server and when it checks the
 * account. One suite runs a whole backend and waits for its requests to reach the test server; the
 * other calls the two steps itself and moves a test clock between them, which pins each threshold
 * to the second.
 */
#include "base/src/settings.h"
#include "core/src/backend/state_view.h"
#include "core/tests/support/backend_fixture.h"

namespace nimbrale {
namespace {

using namespace std::chrono_literals;
using devserver::Fault;
using testing::Contains;
using testing::SizeIs;
using testing::StartsWith;

const devserver::RequestFilter kReports{"POST", "/status"};
const devserver::RequestFilter kChecks{"GET", "/cloud/user"};

class Watchdog : public BackendFixture, public testing::WithParamInterface<std::string> {};

INSTANTIATE_TEST_SUITE_P(, Watchdog, testing::Values("Direct", "Channel"),
                         [](const auto& info) { return info.param; });

TEST_P(Watchdog, ReportsAtOnceThenAfterAChangeAndNoticesARevokedPassword) {
  if (GetParam() == "Channel") open_channel();
  // The hook does nothing; it is injected for its handle, whose hits tell how many reports have
  // come.
  const auto reports = server_.inject(kReports, Fault::hook([](const auto&) {}).after_handling());
  store_account();
  start_watchdog();
  ASSERT_TRUE(reports.wait_for_hits(1));
  EXPECT_EQ(state().account.value().display_name, "Camille Martin");

  dir_.mkdir("Docs");
  must(ask(Request::AddFolder{dir_.at("Docs")}));
  run_until([&] { return reports.hits() == 2; });
  // The first report cannot precede kStart, and a changed state waits 30 s after the last report.
  EXPECT_GE(clock_.now_unix_secs(), TestClock::kStart + 30);
  const Json folder{{"name", "Docs"},
                    {"remote_path", "Sauvegardes PC/Accueil/Docs"},
                    {"local_path", dir_.at("Docs").bytes()},
                    {"state", "new"},
                    {"files", 0},
                    {"bytes", 0},
                    {"error_count", 0},
                    {"pending_deletions", 0},
                    {"last_success_at", nullptr},
                    {"last_verify_at", nullptr},
                    {"last_error", nullptr}};
  EXPECT_EQ(server_.requests(kReports).at(1).body, json_text({{"computer", "Accueil"},
                                                              {"version", settings::kVersion},
                                                              {"kind", "serveur"},
                                                              {"folders", Json::array({folder})}}));

  server_.revoke_passwords();
  clock_.advance(300s);
  run_until_title("Reconnexion nécessaire");
  EXPECT_THAT(log_.lines(), Contains("WARN nimbrale_core::backend: accès refusé par Nimbrale : "
                                     "reconnexion nécessaire"));
}

// The watchdog's steps, one at a time, so that the second at which each happens is known.
class WatchdogSteps : public BackendFixture {
 protected:
  WatchdogSteps() {
    parts_->context.workers.set_owner(parts_);
    // The account is stored before the state is built, so that shown_ describes a connected
    // computer; an unconnected one is not reported.
    store_account();
    shown_ = build_state(*parts_);
  }

  bool reports_after(std::chrono::seconds wait) {
    return asks_after(wait, kReports, [&] { parts_->report.report_status(shown_); });
  }

  bool checks_after(std::chrono::seconds wait) {
    return asks_after(wait, kChecks, [&] { parts_->check.check_access(); });
  }

  void finish_pass_with_upload() {
    EngineEvent::SyncFinished finished;
    finished.report.uploaded = 1;
    parts_->context.live.apply(parts_->context.live.begin_run(), {finished}, 0);
  }

  // The colon and the slash are there for the first report, which must give the name as "Bureau_
  // A_B".
  std::shared_ptr<BackendParts> parts_ =
      std::make_shared<BackendParts>(data_dir_, "Bureau: A/B", "", Kind::Serveur, clock_);
  UiState shown_;

 private:
  // Tells whether a step sent a matching request. Earlier requests are cleared first, and the
  // workers are joined before looking, because a step can return while its request is still under
  // way.
  bool asks_after(std::chrono::seconds wait, const devserver::RequestFilter& filter,
                  const std::function<void()>& step) {
    clock_.advance(wait);
    server_.clear_requests();
    step();
    parts_->context.workers.join();
    return !server_.requests(filter).empty();
  }
};

TEST_F(WatchdogSteps, AReportWaitsThirtySecondsWhenChangedAndFifteenMinutesOtherwise) {
  EXPECT_TRUE(reports_after(0s));
  EXPECT_EQ(Json::parse(server_.requests(kReports).at(0).body).at("computer"), "Bureau_ A_B");
  EXPECT_FALSE(reports_after(899s));
  EXPECT_TRUE(reports_after(1s));

  // Once the application is removed, an unchanged state still waits out the fifteen minutes:
  // nothing is sent 899 s after the report, whereas one answered with 400 is tried again after 60
  // s.
  server_.remove_application();
  shown_.folders.emplace_back();
  EXPECT_FALSE(reports_after(29s));
  EXPECT_TRUE(reports_after(1s));
  EXPECT_FALSE(reports_after(899s));
}

TEST_F(WatchdogSteps, ADateSetBackLeavesNeitherTheCheckNorTheReportWaitingForYears) {
  constexpr auto kThreeYears = std::chrono::hours(24 * 365 * 3);
  clock_.move_date(kThreeYears);
  EXPECT_TRUE(checks_after(0s));
  EXPECT_TRUE(reports_after(0s));
  clock_.move_date(-kThreeYears);
  // The last check and report are now dated 26,280 hours ahead. Waiting for the date to catch up
  // would silence both for three years; instead each runs once and is not due again a second
  // later.
  EXPECT_TRUE(checks_after(1s));
  EXPECT_TRUE(reports_after(1s));
  EXPECT_FALSE(checks_after(1s));
  EXPECT_FALSE(reports_after(1s));
}

TEST_F(WatchdogSteps, AFailedReportIsTriedAgainAfterAMinute) {
  server_.inject(kReports, Fault::status(400).once());
  EXPECT_TRUE(reports_after(0s));
  EXPECT_THAT(log_.lines(),
              Contains(StartsWith("DEBUG nimbrale_core::backend: état non envoyé à Nimbrale : ")));
  EXPECT_FALSE(reports_after(59s));
  EXPECT_TRUE(reports_after(1s));
  EXPECT_FALSE(reports_after(60s));
}

TEST_F(WatchdogSteps, OneReportAtATime) {
  const auto stall = server_.inject(kReports, Fault::stall());
  parts_->report.report_status(shown_);
  EXPECT_TRUE(stall.wait_for_hits());
  clock_.advance(1h);
  parts_->report.report_status(shown_);
  // The stall must end before the join, which waits for the worker it holds. An hour is past both
  // waits, so only the report under way holds the second back.
  stall.clear();
  parts_->context.workers.join();
  EXPECT_THAT(server_.requests(kReports), SizeIs(1));
}

TEST_F(WatchdogSteps, NoReportWhileTheServerIsOutOfReach) {
  const UiState sound = shown_;
  for (const auto spoil : std::initializer_list<void (*)(UiState&)>{
           [](UiState& state) { state.connected = false; },
           [](UiState& state) { state.live.auth_lost = true; },
           [](UiState& state) { state.live.offline_since = 1; },
           [](UiState& state) { state.live.engine_error = "verrou pris"; }}) {
    // Starting again from the sound state leaves one fault at a time to hold the report back.
    shown_ = sound;
    spoil(shown_);
    EXPECT_FALSE(reports_after(1h));
  }
}

TEST_F(WatchdogSteps, TheAccountIsCheckedWhenStaleOrAfterAnUpload) {
  EXPECT_TRUE(checks_after(0s));
  // An answer is stale past 300 s: no check at 300, one at 301. An upload makes the next check due
  // at once.
  EXPECT_FALSE(checks_after(300s));
  EXPECT_TRUE(checks_after(1s));
  finish_pass_with_upload();
  EXPECT_TRUE(checks_after(0s));

  server_.inject(kChecks, Fault::status(400).once());
  EXPECT_TRUE(checks_after(301s));
  // A failed check keeps the account information of the one before.
  EXPECT_TRUE(parts_->check.info());
  EXPECT_FALSE(checks_after(59s));
  EXPECT_TRUE(checks_after(1s));

  parts_->context.live.mark_auth_lost();
  EXPECT_FALSE(checks_after(1h));
}

TEST_F(WatchdogSteps, AnAnswerThatComesAfterALogoutIsDropped) {
  // The account goes while the server handles the check, so the request counts as sent but its
  // answer must not be kept.
  server_.inject(kChecks, Fault::hook([&](const auto&) { accounts_.remove(); }));
  EXPECT_TRUE(checks_after(0s));
  EXPECT_FALSE(parts_->check.info());
}

}  // namespace
}  // namespace nimbrale

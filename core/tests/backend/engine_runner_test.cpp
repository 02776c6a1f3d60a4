/*
 * Runs the engine's threads against the test server and checks when they start, stop and let go of
 * what they hold. The tests pin a thread down with a stalled PUT, a slowed hash or a clock that
 * throws, then act on the backend and read its state, its log or the index lock to see what became
 * of the thread.
 */
#include <thread>

#include "base/src/scope_exit.h"
#include "core/tests/support/backend_fixture.h"
#include "engine/src/scan/local_file.h"

namespace nimbrale {
namespace {

using namespace std::chrono_literals;
using devserver::Fault;
using testing::Contains;
using testing::HasSubstr;
using testing::Not;

class EngineRun : public BackendFixture {};

TEST_F(EngineRun, NeedsAnAccountAndStartsOnlyOnce) {
  backend_->start_engine();
  EXPECT_EQ(state().live, Live());

  store_account();
  backend_->start_engine();
  backend_->start_engine();
  protect();
  backend_->stop_engine(1min);
  EXPECT_EQ(title(), "Protection arrêtée");
  // A second engine left over from the repeated start would still be asleep on the clock.
  EXPECT_EQ(clock_.sleepers(), 0);
}

TEST_F(EngineRun, AStartWhileALateEngineHoldsTheIndexHappensOnceItHasEnded) {
  log_in();
  protect();
  const auto stall = server_.inject({"PUT"}, Fault::stall());
  write("Docs/b.txt", "deux");
  must(ask(Request::SyncNow{}));
  run_until([&] { return stall.hits() > 0; });
  EXPECT_EQ(state().overall.detail, "Envoi de b.txt");

  // With no time to wait, the stop returns while the thread is still held in its PUT, so the index
  // stays locked and the next start has to be put off.
  backend_->stop_engine(0ms);
  EXPECT_EQ(title(), "Protection arrêtée");
  backend_->start_engine();
  EXPECT_EQ(title(), "Protection arrêtée");
  EXPECT_FALSE(Index::open_locked(data_dir_ / "state.db", clock_).has_value());

  stall.clear();
  run_until([&] { return copy_of("Docs/b.txt") && title() == kAllProtected; });
  EXPECT_THAT(log_.lines(), Not(Contains(HasSubstr("démarrage du moteur impossible"))));
}

TEST_F(EngineRun, AStopCutsALongHashShortAndTheEngineRunsAgainAtOnce) {
  // A disk that gives a mebibyte a second: the file below takes longer than a stop may wait.
  static std::atomic<int> blocks = 0;
  log_in();
  protect();
  set_hash_pace_for_tests([] {
    ++blocks;
    std::this_thread::sleep_for(1s);
  });
  const ScopeExit real_speed([] { set_hash_pace_for_tests(nullptr); });
  // At a mebibyte a second these 40 MiB take about 40 s to hash, and the restart has to cut in
  // after the second block.
  write("Docs/gros.bin", std::string(std::size_t{40} << 20U, 'g'));
  must(ask(Request::SyncNow{}));
  run_until([&] { return blocks >= 2; });

  must(ask(Request::RestartEngine{}));

  EXPECT_TRUE(state().live.running);
  // The new engine needs the real speed to finish in time; the guard above serves a test that
  // leaves before this line.
  set_hash_pace_for_tests(nullptr);
  run_until([&] { return copy_of("Docs/gros.bin") && title() == kAllProtected; });
  EXPECT_THAT(log_.lines(), Not(Contains(HasSubstr("démarrage du moteur impossible"))));
}

TEST_F(EngineRun, AFailedReconnectionLeavesItStopped) {
  log_in();
  server_.go_offline();
  EXPECT_FALSE(ask(Request::Reconnect{}).has_value());
  EXPECT_FALSE(state().live.running);
}

TEST_F(EngineRun, AThreadThatDiesIsNotShownAsProtecting) {
  struct BrokenClock final : Clock {
    [[nodiscard]] std::int64_t now_unix_secs() const override { return TestClock::kStart; }
    [[nodiscard]] Instant monotonic() const override { return {}; }
    void sleep_for(Duration, std::stop_token) override { throw std::runtime_error("panne"); }
  } broken;
  store_account();
  write("Docs/a.txt", "un");
  Backend backend(data_dir_, "Accueil", server_.url(), Kind::Serveur, broken);
  must(backend.handle(Request::AddFolder{dir_.at("Docs")}));
  backend.start_engine();
  EXPECT_TRUE(eventually([&] { return backend.state().overall.title == "Protection arrêtée"; }));
  backend.shut_down();
}

TEST_F(EngineRun, ThreadsOutliveADroppedBackendSafely) {
  log_in();
  const auto stall = server_.inject({"PUT"}, Fault::stall());
  write("Docs/a.txt", "un");
  must(ask(Request::AddFolder{dir_.at("Docs")}));
  run_until([&] { return stall.hits() > 0; });
  start_watchdog();
  must(ask(Request::LoginStart{}));

  // The callback goes when the last thread lets go of the backend's parts.
  const auto released = std::make_shared<std::atomic<bool>>(false);
  // The witness owns a null pointer, yet its deleter still runs when the last copy of the callback
  // goes. The flag is held by shared pointer so that it outlives both.
  backend_->set_on_change(
      [witness = std::shared_ptr<void>(nullptr, [released](void*) { *released = true; })] {});
  backend_.reset();
  // The engine thread is still held in its PUT and keeps the parts alive.
  EXPECT_FALSE(*released);
  stall.clear();
  EXPECT_TRUE(eventually([&] { return released->load(); }));
}

}  // namespace
}  // namespace nimbrale

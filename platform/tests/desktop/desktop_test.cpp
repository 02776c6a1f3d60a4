/*
 * Checks the loop, the tray, the folder dialog and the single instance through the desktop's
 * interface alone. The loop turns on the test's own thread, either over tasks queued beforehand or
 * while a second thread plays a scenario.
 */
#include <atomic>
#include <numeric>
#include <thread>
#include <vector>

#include "platform/testing/child_process.h"
#include "platform/tests/desktop/desktop_fixture.h"

namespace nimbrale::platform::test {
namespace {

// More than the 10,000 messages that a Windows queue holds.
constexpr int kManyTasks = 12'000;

TEST_F(DesktopTest, RunsTasksInOrderOnTheLoopThreadUntilTheFirstExit) {
  std::vector<int> done;
  const auto loop_thread = std::this_thread::get_id();
  std::thread([&] {
    for (int number = 0; number < kManyTasks; ++number) {
      desktop_->loop().post([&, number] {
        // A task on the wrong thread leaves its number out, so the one comparison at the end
        // checks thread, order and completeness.
        if (std::this_thread::get_id() == loop_thread) done.push_back(number);
      });
    }
    // The thread is joined before the loop starts, so every task and both exits are already
    // waiting: 7 must win over 8.
    desktop_->loop().exit(7);
    desktop_->loop().post([] { FAIL() << "a task ran after the exit"; });
    desktop_->loop().exit(8);
  }).join();

  EXPECT_EQ(must(desktop_->run()), 7);
  std::vector<int> expected(kManyTasks);
  std::iota(expected.begin(), expected.end(), 0);
  EXPECT_EQ(done, expected);
}

TEST_F(DesktopTest, FacilitiesStayCallableOnceTheLoopHasEnded) {
  Tray* tray = must(desktop_->create_tray(plain_tray()));
  // The empty scenario makes the loop start and end at once.
  run_during([] {});

  must(tray->set_image(kSamplePng));
  tray->set_tooltip("trop tard");
  start_picking("Trop tard");
  EXPECT_EQ(picked(), std::nullopt);
}

TEST_F(DesktopTest, TrayRefusesAnImageThatIsNoPng) {
  Tray* tray = must(desktop_->create_tray(plain_tray()));
  EXPECT_FALSE(tray->set_image(std::string(200, 'x')));
}

TEST_F(DesktopTest, EachLaterLaunchEndsAndTellsTheFirst) {
  std::atomic<int> told = 0;
  ASSERT_EQ(must(desktop_->claim_instance(identifier(), [&] { ++told; })), Instance::First);

  run_during([&] {
    for (int launch = 1; launch <= 2; ++launch) {
      ChildProcess later(built_program("desktop_probe"), {identifier()}, temp_.at("output"));
      // The first launch must bring the count to 1 and the second to 2, so a launch that tells
      // nothing fails the wait.
      ASSERT_TRUE(eventually([&] { return later.exit_code() && told == launch; }));
      EXPECT_EQ(later.exit_code(), kSecondInstanceCode) << temp_.read("output");
    }
  });
}

}  // namespace
}  // namespace nimbrale::platform::test

#include "core/src/ipc/publish.h"

#include <gmock/gmock.h>

#include <future>
#include <optional>

#include "platform/src/system/file.h"
#include "tests/support/expect.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_clock.h"

namespace nimbrale::ipc {
namespace {

using namespace std::chrono_literals;

// Windows refuses to replace a file that a reader holds open; other systems let it be replaced.
TEST(Publishing, WaitsForAReaderOfTheFormerFileButNotForever) {
  const TempDir dir;
  TestClock clock;
  must(publish_endpoint(dir.path(), {1, "premier"}, clock));
  std::optional<platform::File> reader = must(platform::File::open_read(dir.at("ipc.json")));

  // The test's own sleeps pass at once.
  const Clock::Instant start = clock.monotonic();
  if (!publish_endpoint(dir.path(), {2, "deuxième"}, clock)) {
    EXPECT_GE(clock.monotonic() - start, kPublishPatience);
  }

  auto published = std::async(std::launch::async, [&] {
    return publish_endpoint(dir.path(), {3, "troisième"}, clock);
  });
  ASSERT_TRUE(eventually(
      [&] { return clock.sleepers() > 0 || published.wait_for(0s) == std::future_status::ready; }));
  reader.reset();
  clock.advance(1s);
  must(published.get());

  EXPECT_EQ(must(read_endpoint(dir.read("ipc.json"))).token, "troisième");
  EXPECT_THAT(dir.snapshot(), testing::ElementsAre(testing::Key("ipc.json")));
}

}  // namespace
}  // namespace nimbrale::ipc

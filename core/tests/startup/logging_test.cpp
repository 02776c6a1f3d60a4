/*
 * Covers the log file's line format, its size limit and the filter that decides which events reach
 * it. The fixture starts logging in a temporary folder, events go through the global sink, and the
 * tests then read the files back. Since the sink is global, each start replaces it and the fixture
 * removes it at the end. The filter's rules are also tested on their own, without any file.
 */
#include "core/src/startup/logging.h"

#include <gmock/gmock.h>

#include <regex>

#include "base/src/log.h"
#include "base/src/text.h"
#include "core/src/startup/log_filter.h"
#include "platform/testing/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace nimbrale {
namespace {

using log::Level;
using testing::ElementsAre;

constexpr log::Target kLog{"nimbrale_sync::dav"};

class Logging : public testing::Test {
 protected:
  // This body runs before `dir_` is destroyed, so the sink is gone before its folder is.
  ~Logging() override { log::set_sink(nullptr); }

  // Can be called again within a test to play a restart on the same files. The variable is set
  // only until this returns, so the filter has to be read during initialisation.
  void start(const std::optional<std::string>& filter = std::nullopt) {
    const platform::test::ScopedEnv variable("NBRL_LOG", filter);
    log::set_sink(nullptr);
    init_logging(dir_.path(), "service");
  }

  [[nodiscard]] std::vector<std::string> lines_without_time() const {
    const std::regex time(R"(^20\d\d-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{6}Z )");
    const std::string text = dir_.read("service.log");
    std::vector<std::string> lines;
    for (const auto line : split(text, "\n")) {
      lines.push_back(std::regex_replace(std::string(line), time, ""));
    }
    return lines;
  }

  TempDir dir_;
};

TEST_F(Logging, AppendsOneLinePerEventThatPassesTheFilter) {
  start();
  kLog.debug("caché");
  // Control characters and the line separator U+2028 come out as escapes, and the invalid byte as
  // a replacement character, so one event cannot spread over two lines.
  kLog.info("envoi de {}", "é\r\n\x1B[0m\xFF\u2028.txt");
  start("debug");
  kLog.debug("montré");
  EXPECT_THAT(
      lines_without_time(),
      ElementsAre(" INFO nimbrale_sync::dav: envoi de é\\u000d\\u000a\\u001b[0m�\\u2028.txt",
                  "DEBUG nimbrale_sync::dav: montré"));
}

TEST_F(Logging, MovesALargeFileAsideAtStart) {
  // This is 5 × 1024 × 1024 bytes. A file of exactly this size stays in place, so the old file
  // keeps its 11 bytes of "plus ancien"; one byte more and the file moves, replacing the old one.
  constexpr std::size_t kLimit = 5'242'880;
  dir_.write("service.old.log", "plus ancien");
  dir_.write("service.log", std::string(kLimit, 'x'));
  start();
  EXPECT_EQ(dir_.read("service.old.log").size(), 11);

  dir_.write("service.log", std::string(kLimit + 1, 'x'));
  start();
  EXPECT_EQ(dir_.read("service.old.log").size(), kLimit + 1);
  EXPECT_EQ(dir_.read("service.log").size(), 0);
}

TEST_F(Logging, MovesTheFileAsideAsItReachesTheLimitWhileRunning) {
  constexpr std::size_t kLimit = 5'242'880;
  dir_.write("service.old.log", "plus ancien");
  start();
  // Each message carries 1,310,720 bytes of filler plus its prefix. Three fit under the limit, but
  // a fourth would pass it by the prefixes alone, so it opens a new file.
  for (int n = 1; n <= 6; ++n) kLog.warn("{} {}", n, std::string(kLimit / 4, 'x'));

  const auto numbers_in = [&](std::string_view file) {
    const std::string text = dir_.read(file);
    std::vector<std::string> numbers;
    for (const auto line : split(text, "\n")) {
      // The time has colons but none followed by a space, so the first ": " is the one after the
      // target, and the event's number comes next.
      if (!line.empty()) numbers.emplace_back(line.substr(line.find(": ") + 2, 1));
    }
    return std::tuple(numbers, text.size() <= kLimit);
  };
  EXPECT_EQ(numbers_in("service.old.log"),
            std::tuple(std::vector<std::string>{"1", "2", "3"}, true));
  EXPECT_EQ(numbers_in("service.log"), std::tuple(std::vector<std::string>{"4", "5", "6"}, true));
}

TEST_F(Logging, DoesWithoutAFileThatCannotBeOpened) {
  // A folder that takes the log's name makes opening the file fail. It must remain the only entry,
  // with no substitute file beside it.
  dir_.mkdir("service.log");
  start();
  kLog.error("perdu");
  EXPECT_EQ(dir_.snapshot().size(), 1);
}

TEST(LogFilter, FollowsTheMostSpecificDirective) {
  // The longest matching target wins whatever the order, and matches whole segments: "a::bc" is
  // not under "a::b" and falls back to "info". With "a=debug" alone, "b" has no directive, so even
  // its errors are dropped. An unknown level such as "loud" voids only its own directive, which
  // leaves "warn" for "a".
  const std::tuple<const char*, Level, const char*, bool> cases[] = {
      {"info,a::b=debug", Level::Debug, "a::b", true},
      {"info,a::b=debug", Level::Debug, "a::b::c", true},
      {"info,a::b=debug", Level::Debug, "a::bc", false},
      {"info,a::b=debug", Level::Info, "a", true},
      {"a::b=error, a=DEBUG", Level::Warn, "a::b", false},
      {"a::b=error, a=DEBUG", Level::Debug, "a::c", true},
      {"a=debug", Level::Error, "b", false},
      {"a=loud,warn", Level::Info, "a", false},
      {"nonsense", Level::Info, "a", true},
      {"", Level::Debug, "a", false},
  };
  for (const auto& [directives, level, target, passes] : cases) {
    EXPECT_EQ(LogFilter(directives).passes(level, target), passes) << directives << " " << target;
  }
}

}  // namespace
}  // namespace nimbrale

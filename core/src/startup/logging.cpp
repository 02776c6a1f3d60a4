#include "core/src/startup/logging.h"

#include <fmt/core.h>

#include <chrono>

#include "base/src/calendar.h"
#include "base/src/guarded.h"
#include "base/src/log.h"
#include "base/src/unicode.h"
#include "core/src/startup/log_filter.h"
#include "platform/src/system/environment.h"
#include "platform/src/system/file.h"
#include "platform/src/system/file_system.h"

namespace nimbrale {
namespace {

constexpr std::uint64_t kLargestKeptSize = 5'242'880;

std::string timestamp() {
  const auto since_1970 = std::chrono::system_clock::now().time_since_epoch();
  const auto whole = std::chrono::floor<std::chrono::seconds>(since_1970);
  const UtcTime utc = utc_from_unix(whole.count());
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:06}Z", utc.year, utc.month, utc.day,
                     utc.hour, utc.minute, utc.second,
                     std::chrono::floor<std::chrono::microseconds>(since_1970 - whole).count());
}

// A file's name may hold anything, a forged log line or a terminal's escape codes included.
std::string on_one_line(std::string_view message) {
  constexpr char32_t kLineSeparator = 0x2028;
  constexpr char32_t kParagraphSeparator = 0x2029;
  std::string line;
  while (!message.empty()) {
    const char32_t character = take_char(message);
    if (is_control(character) || character == kLineSeparator || character == kParagraphSeparator) {
      line += fmt::format("\\u{:04x}", static_cast<std::uint32_t>(character));
    } else {
      append_char(line, character);
    }
  }
  return line;
}

class LogFile final : public log::Sink {
 public:
  LogFile(platform::File file, LogFilter filter)
      : file_(std::move(file)), filter_(std::move(filter)) {}

  [[nodiscard]] bool wants(log::Level level, std::string_view target) const override {
    return filter_.passes(level, target);
  }

  void write(log::Level level, std::string_view target, std::string_view message) override {
    const std::string line = fmt::format("{} {:>5} {}: {}\n", timestamp(), log::level_name(level),
                                         target, on_one_line(message));
    (void)file_.access()->write_all(line);
  }

 private:
  Guarded<platform::File> file_;
  LogFilter filter_;
};

}  // namespace

void init_logging(const platform::Path& dir, std::string_view name) {
  const platform::Path path = dir / fmt::format("{}.log", name);
  if (const auto info = platform::file_info(path); info && info->size > kLargestKeptSize) {
    (void)platform::move_replacing(path, dir / fmt::format("{}.old.log", name));
  }
  auto file = platform::File::open_append(path);
  if (!file) return;
  log::set_sink(std::make_shared<LogFile>(std::move(*file),
                                          LogFilter(platform::env_text("NBRL_LOG").value_or(""))));
}

}  // namespace nimbrale

/*
 * Appends the log events of the process to one file, and moves that file aside when it grows too
 * large. `init_logging` opens the file and installs a LogFile as the sink; from then on each event
 * written is stamped, flattened to one line and appended. The size is counted in memory from what
 * the file held at the start, not asked of the disk again.
 */
#include "core/src/startup/logging.h"

#include <fmt/core.h>

#include <chrono>
#include <optional>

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

/// "<name>.log", and the one before it, "<name>.old.log".
struct LogPaths {
  platform::Path current;
  platform::Path former;

  void move_aside() const { (void)platform::move_replacing(current, former); }
};

/// What is open for writing, and its size as far as this process knows it.
struct OpenLog {
  std::optional<platform::File> file;
  std::uint64_t size = 0;
};

class LogFile final : public log::Sink {
 public:
  LogFile(LogPaths paths, OpenLog open, LogFilter filter)
      : paths_(std::move(paths)), open_(std::move(open)), filter_(std::move(filter)) {}

  [[nodiscard]] bool wants(log::Level level, std::string_view target) const override {
    return filter_.passes(level, target);
  }

  void write(log::Level level, std::string_view target, std::string_view message) override {
    const std::string line = fmt::format("{} {:>5} {}: {}\n", timestamp(), log::level_name(level),
                                         target, on_one_line(message));
    // One access spans the size check, the change of files and the write, so the count stays with
    // the file that is open.
    const auto open = open_.access();
    // An empty file is not moved aside: a single line longer than the limit is written whole,
    // where a move would replace the former log with nothing.
    if (open->size > 0 && open->size + line.size() > kLargestKeptSize) start_anew(*open);
    if (!open->file) return;
    (void)open->file->write_all(line);
    open->size += line.size();
  }

 private:
  // A program that runs for months must not fill the disk either.
  void start_anew(OpenLog& open) const {
    // The file is let go before the move, since Windows may refuse to rename one that is open. If
    // the new one cannot be opened, the size stays 0 and later lines are dropped.
    open = {};
    paths_.move_aside();
    if (auto file = platform::File::open_append(paths_.current)) open.file = std::move(*file);
  }

  const LogPaths paths_;
  Guarded<OpenLog> open_;
  LogFilter filter_;
};

}  // namespace

void init_logging(const platform::Path& dir, std::string_view name) {
  const LogPaths paths{dir / fmt::format("{}.log", name), dir / fmt::format("{}.old.log", name)};
  const auto info = platform::file_info(paths.current);
  if (info && info->size > kLargestKeptSize) paths.move_aside();
  auto file = platform::File::open_append(paths.current);
  if (!file) return;
  // A size above the limit belongs to the file just moved aside, so the count starts at 0, as it
  // does for a new file.
  const std::uint64_t size = info && info->size <= kLargestKeptSize ? info->size : 0;
  log::set_sink(std::make_shared<LogFile>(paths, OpenLog{std::move(*file), size},
                                          LogFilter(platform::env_text("NBRL_LOG").value_or(""))));
}

}  // namespace nimbrale

/*
 * Gathers log lines of every level in memory while a LogCapture lives. Writers append under the
 * guard, and readers get a copy.
 */
#include "tests/support/log_capture.h"

#include <fmt/format.h>

#include "base/src/guarded.h"
#include "base/src/log.h"

namespace nimbrale {

class LogCapture::Collector final : public log::Sink {
 public:
  [[nodiscard]] bool wants(log::Level, std::string_view) const override { return true; }

  void write(log::Level level, std::string_view target, std::string_view message) override {
    lines.access()->push_back(fmt::format("{} {}: {}", log::level_name(level), target, message));
  }

  Guarded<std::vector<std::string>> lines;
};

LogCapture::LogCapture() : collector_(std::make_shared<Collector>()) { log::set_sink(collector_); }

// Leaves no sink rather than the former one, so captures must not overlap.
LogCapture::~LogCapture() { log::set_sink(nullptr); }

std::vector<std::string> LogCapture::lines() const { return collector_->lines.copy(); }

}  // namespace nimbrale

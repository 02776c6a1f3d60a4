#pragma once

#include <memory>
#include <string>
#include <vector>

namespace nimbrale {

/// Collects the process's log events while it lives.
class LogCapture {
 public:
  LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  ~LogCapture();

  /// Each as "WARN some::target: message".
  [[nodiscard]] std::vector<std::string> lines() const;

 private:
  class Collector;
  std::shared_ptr<Collector> collector_;
};

}  // namespace nimbrale

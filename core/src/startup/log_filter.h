#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "base/src/log.h"

namespace nimbrale {

/// Which events are worth writing, from a list such as "warn,nimbrale_sync::dav=debug": a lone
/// level holds for every target, and a target's level for its sub-modules too. The most specific
/// directive decides. Those that mean nothing are ignored; when none is left, "info" holds.
class LogFilter {
 public:
  explicit LogFilter(std::string_view directives);

  [[nodiscard]] bool passes(log::Level level, std::string_view target) const;

 private:
  std::map<std::string, log::Level, std::less<>> levels_;  ///< By target; "" stands for all.
};

}  // namespace nimbrale

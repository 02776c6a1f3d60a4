/*
 * Parses the directives once into a map from target to level, then judges an event by looking up
 * its target and, failing that, each parent in turn.
 */
#include "core/src/startup/log_filter.h"

#include <optional>

#include "base/src/text.h"

namespace nimbrale {
namespace {

using log::Level;

std::optional<Level> level_named(std::string_view name) {
  for (const Level level : {Level::Error, Level::Warn, Level::Info, Level::Debug, Level::Trace}) {
    if (equals_ignoring_ascii_case(name, log::level_name(level))) return level;
  }
  return std::nullopt;
}

// "a::b::c" gives "a::b", then "a", then "", the key of the lone level.
std::string_view parent_module(std::string_view target) {
  const std::size_t separator = target.rfind("::");
  return separator == std::string_view::npos ? "" : target.substr(0, separator);
}

}  // namespace

LogFilter::LogFilter(std::string_view directives) {
  for (const std::string_view directive : split(directives, ",")) {
    const std::size_t equals = directive.find('=');
    const bool has_target = equals != std::string_view::npos;
    const std::string_view target = has_target ? directive.substr(0, equals) : "";
    const std::string_view name = has_target ? directive.substr(equals + 1) : directive;
    if (const auto level = level_named(trim(name, " "))) {
      // A later directive for the same target replaces the earlier: "a=warn,a=debug" leaves Debug.
      levels_[std::string(trim(target, " "))] = *level;
    }
  }
  if (levels_.empty()) levels_[""] = Level::Info;
}

bool LogFilter::passes(Level level, std::string_view target) const {
  for (;; target = parent_module(target)) {
    if (const auto found = levels_.find(target); found != levels_.end()) {
      return level <= found->second;
    }
    // Tested after the lookup, so that "" is looked up too. With "dav=debug" alone, an Error for
    // "sync" ends here and is dropped.
    if (target.empty()) return false;
  }
}

}  // namespace nimbrale

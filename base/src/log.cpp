/*
 * Passes log events from any thread to the one sink of the process, which can be replaced at any
 * time.
 */
#include "base/src/log.h"

#include <fmt/format.h>

#include <array>

#include "base/src/guarded.h"
#include "base/src/immortal.h"

namespace nimbrale::log {
namespace {

Guarded<std::shared_ptr<Sink>>& installed_sink() {
  static Immortal<Guarded<std::shared_ptr<Sink>>> sink;
  return sink.value;
}

}  // namespace

std::string_view level_name(Level level) {
  constexpr std::array kNames{"ERROR", "WARN", "INFO", "DEBUG", "TRACE"};
  // The names follow the order of `Level`, so a change to one needs the same change in the other.
  return kNames.at(static_cast<std::size_t>(level));
}

void set_sink(std::shared_ptr<Sink> sink) { installed_sink().exchange(std::move(sink)); }

void Target::emit(Level level, fmt::string_view text, fmt::format_args args) const {
  // A copy of the pointer keeps the sink alive if it is replaced meanwhile, and frees the lock
  // before the sink runs, so a sink may log in turn. The text is formatted only if the sink wants
  // it.
  const auto sink = installed_sink().copy();
  if (sink && sink->wants(level, name)) sink->write(level, name, fmt::vformat(text, args));
}

}  // namespace nimbrale::log

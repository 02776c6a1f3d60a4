#pragma once

#include <fmt/core.h>

#include <memory>
#include <string_view>

namespace nimbrale::log {

/// From the most to the least important.
enum class Level { Error, Warn, Info, Debug, Trace };

/// In capitals: "WARN".
std::string_view level_name(Level level);

/// Where events go. Called from any thread.
class Sink {
 public:
  virtual ~Sink() = default;
  [[nodiscard]] virtual bool wants(Level level, std::string_view target) const = 0;
  virtual void write(Level level, std::string_view target, std::string_view message) = 0;
};

/// Installs the sink of the process. Without one, events are dropped.
void set_sink(std::shared_ptr<Sink> sink);

/// The name under which a module logs, and by which its events are filtered:
///
///     constexpr log::Target kLog{"nimbrale_sync::dav"};
///     kLog.warn("{} : tentative {} échouée", label, attempt);
struct Target {
  std::string_view name;

  template <class... Args>
  void error(fmt::format_string<Args...> text, Args&&... args) const {
    emit(Level::Error, text, fmt::make_format_args(args...));
  }
  template <class... Args>
  void warn(fmt::format_string<Args...> text, Args&&... args) const {
    emit(Level::Warn, text, fmt::make_format_args(args...));
  }
  template <class... Args>
  void info(fmt::format_string<Args...> text, Args&&... args) const {
    emit(Level::Info, text, fmt::make_format_args(args...));
  }
  template <class... Args>
  void debug(fmt::format_string<Args...> text, Args&&... args) const {
    emit(Level::Debug, text, fmt::make_format_args(args...));
  }

 private:
  void emit(Level level, fmt::string_view text, fmt::format_args args) const;
};

}  // namespace nimbrale::log

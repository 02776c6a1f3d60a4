#include "platform/src/desktop/autostart.h"

#include <fmt/core.h>

#include <optional>
#include <string_view>
#include <utility>

#include "platform/src/desktop/windows/user_registry.h"
#include "platform/src/system/environment.h"
#include "platform/src/system/file_system.h"

namespace nimbrale::platform {
namespace {

constexpr char kRunKey[] = R"(Software\Microsoft\Windows\CurrentVersion\Run)";

// Where the Task Manager records the user's switch: an odd first byte means "off", and no value at
// all "on".
constexpr char kSwitchKey[] =
    R"(Software\Microsoft\Windows\CurrentVersion\Explorer\StartupApproved\Run)";

class RunEntry final : public Autostart {
 public:
  RunEntry(std::string name, std::string argument)
      : name_(std::move(name)), argument_(std::move(argument)) {}

  SystemResult<bool> is_enabled() override {
    const std::string wanted = TRY(command());
    if (TRY(user_registry::read_text(kRunKey, name_)) != wanted) return false;
    return switched_on();
  }

  SystemResult<void> set_enabled(bool enabled) override {
    if (enabled) {
      const std::string line = TRY(command());
      TRY(user_registry::set_value(kRunKey, name_, line));
    } else {
      TRY(user_registry::delete_value(kRunKey, name_));
    }
    return user_registry::delete_value(kSwitchKey, name_);
  }

  SystemResult<bool> starts_another_copy() override {
    const auto line = TRY(user_registry::read_text(kRunKey, name_));
    if (!line || *line == TRY(command()) || !TRY(switched_on())) return false;
    const auto named = program_named(*line);
    return named && file_info(*named);
  }

  SystemResult<void> follow_program() override {
    const auto line = TRY(user_registry::read_text(kRunKey, name_));
    if (!line || !TRY(switched_on())) return {};
    if (const auto named = program_named(*line); named && file_info(*named)) return {};
    return user_registry::set_value(kRunKey, name_, TRY(command()));
  }

 private:
  // Unquoted, "C:\Program Files\…" would first be tried as "C:\Program.exe".
  [[nodiscard]] SystemResult<std::string> command() const {
    const Path program = TRY(executable_path());
    return fmt::format("\"{}\" {}", program.bytes(), argument_);
  }

  // The quoted path that `command` writes first.
  static std::optional<Path> program_named(std::string_view line) {
    if (!line.starts_with('"')) return std::nullopt;
    const std::size_t end = line.find('"', 1);
    if (end == std::string_view::npos || end == 1) return std::nullopt;
    return Path(std::string(line.substr(1, end - 1)));
  }

  [[nodiscard]] SystemResult<bool> switched_on() const {
    const std::string state = TRY(user_registry::read_bytes(kSwitchKey, name_)).value_or("");
    return state.empty() || (state.front() & 1) == 0;
  }

  std::string name_;
  std::string argument_;
};

}  // namespace

std::unique_ptr<Autostart> make_autostart(std::string name, std::string argument) {
  return std::make_unique<RunEntry>(std::move(name), std::move(argument));
}

}  // namespace nimbrale::platform

/*
 * Makes the program start at login by keeping one desktop entry file, whose presence and text are
 * the whole state. `entry` builds the text that belongs to the running program; the other methods
 * compare the file with it, or read back the program path it holds. Nothing is cached, so each
 * call sees the file as it is at that moment.
 */
#include "platform/src/desktop/autostart.h"

#include <fmt/core.h>
#include <glib.h>

#include <optional>
#include <string_view>
#include <utility>

#include "platform/src/system/environment.h"
#include "platform/src/system/file.h"
#include "platform/src/system/file_system.h"

namespace nimbrale::platform {
namespace {

// A desktop entry in $XDG_CONFIG_HOME/autostart.
class AutostartFile final : public Autostart {
 public:
  AutostartFile(std::string name, std::string argument)
      : name_(std::move(name)), argument_(std::move(argument)) {}

  // The whole text must match, so an entry for another path or argument counts as not enabled.
  SystemResult<bool> is_enabled() override { return read_file(file_) == TRY(entry()); }

  SystemResult<void> set_enabled(bool enabled) override {
    // With no file there is nothing to remove, so disabling twice succeeds.
    if (!enabled) return link_info(file_) ? remove_file(file_) : SystemResult<void>();
    TRY(create_directories(folder_));
    return replace_file(file_, TRY(entry()));
  }

  SystemResult<bool> starts_another_copy() override {
    const auto written = read_file(file_);
    if (!written || *written == TRY(entry())) return false;
    const auto named = program_named(*written);
    return named && file_info(*named);
  }

  SystemResult<void> follow_program() override {
    const auto written = read_file(file_);
    if (!written) return {};
    // An entry whose program still exists stays as it is, even if that is another copy. A missing
    // file is not created either.
    if (const auto named = program_named(*written); named && file_info(*named)) return {};
    return replace_file(file_, TRY(entry()));
  }

 private:
  // The quoted path that `entry` writes after "Exec=".
  static std::optional<Path> program_named(std::string_view entry) {
    constexpr std::string_view kExec = "\nExec=\"";
    const std::size_t start = entry.find(kExec);
    if (start == std::string_view::npos) return std::nullopt;
    // In `\nExec="/opt/app" -x` the path starts 7 characters after the match and ends before the
    // next quote, which gives /opt/app.
    const std::size_t from = start + kExec.size();
    const std::size_t end = entry.find('"', from);
    if (end == std::string_view::npos || end == from) return std::nullopt;
    return Path(std::string(entry.substr(from, end - from)));
  }

  [[nodiscard]] SystemResult<std::string> entry() const {
    const Path program = TRY(executable_path());
    return fmt::format("[Desktop Entry]\nType=Application\nName={}\nExec=\"{}\" {}\n", name_,
                       program.bytes(), argument_);
  }

  std::string name_;
  std::string argument_;
  Path folder_ = Path(g_get_user_config_dir()) / "autostart";
  // Built from `folder_` and `name_`, so it must stay declared after them.
  Path file_ = folder_ / (name_ + ".desktop");
};

}  // namespace

std::unique_ptr<Autostart> make_autostart(std::string name, std::string argument) {
  return std::make_unique<AutostartFile>(std::move(name), std::move(argument));
}

}  // namespace nimbrale::platform

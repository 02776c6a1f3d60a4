/*
 * Asks the environment variables first, then falls back to a file or a fixed value, so each
 * function gives a value and none reports an error.
 */
#include "core/src/startup/environment.h"

#include "base/src/settings.h"
#include "base/src/unicode.h"
#include "platform/src/system/environment.h"
#include "platform/src/system/file.h"

namespace nimbrale {
namespace {

std::string declared_name(const platform::Path& hostname_file) {
  for (const char* variable : {"NBRL_COMPUTER", "COMPUTERNAME"}) {
    if (auto name = platform::env_text(variable)) return *name;
  }
  const auto text = platform::read_file(hostname_file);
  // An unreadable file, or one that is not valid UTF-8, gives the empty name, which
  // `computer_name` turns into "PC".
  return text && is_valid_utf8(*text) ? std::string(trim_white_space(*text)) : "";
}

}  // namespace

std::string computer_name(const platform::Path& hostname_file) {
  const std::string name = declared_name(hostname_file);
  return name.empty() ? "PC" : name;
}

std::string server_address() {
  return platform::env_text("NBRL_SERVER").value_or(std::string(settings::kDefaultServer));
}

platform::Path default_service_data_dir() {
  return platform::env_path("ProgramData").value_or(platform::Path("C:\\ProgramData")) / "Nimbrale";
}

}  // namespace nimbrale

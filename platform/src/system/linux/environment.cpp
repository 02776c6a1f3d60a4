#include "platform/src/system/environment.h"

#include <cstdlib>
#include <sstream>

#include "platform/src/system/file.h"
#include "platform/src/system/file_system.h"

namespace nimbrale::platform {

std::optional<Path> env_path(std::string_view name) {
  const char* value = std::getenv(std::string(name).c_str());
  if (value == nullptr) return std::nullopt;
  return Path(value);
}

std::vector<std::string> command_line_arguments() {
  std::istringstream line(read_file(Path("/proc/self/cmdline")).value_or(""));
  std::vector<std::string> arguments;
  std::string word;
  std::getline(line, word, '\0');
  while (std::getline(line, word, '\0')) arguments.push_back(word);
  return arguments;
}

SystemResult<Path> executable_path() { return canonical_path(Path("/proc/self/exe")); }

Path temporary_directory() {
  const auto chosen = env_path("TMPDIR");
  return chosen && !chosen->empty() ? *chosen : Path("/tmp");
}

}  // namespace nimbrale::platform

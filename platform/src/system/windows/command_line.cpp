#include "platform/src/system/windows/command_line.h"

#include "platform/src/system/windows/wide.h"

namespace nimbrale::platform {
namespace {

std::string quote(const std::string& word) {
  if (!word.empty() && word.find_first_of(" \t\n\v\"") == std::string::npos) return word;

  // Backslashes count double in front of a quote, and only there.
  std::string quoted = "\"";
  std::size_t backslashes = 0;
  for (const char byte : word) {
    if (byte == '"') quoted.append(backslashes + 1, '\\');
    backslashes = byte == '\\' ? backslashes + 1 : 0;
    quoted += byte;
  }
  return quoted.append(backslashes, '\\') + '"';
}

}  // namespace

std::wstring command_line(const Path& program, const std::vector<std::string>& arguments) {
  std::string line = quote(program.bytes());
  for (const std::string& word : arguments) line += " " + quote(word);
  return to_wide(line);
}

}  // namespace nimbrale::platform

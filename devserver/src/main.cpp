/*
 * Turns command-line options into a server that runs until the process is killed. Arguments are
 * read in pairs into a CommandLine, whose folder and options then start a Server. Exit code 2
 * means that the command line was refused, 1 that the server could not go online.
 */
#include <fmt/core.h>

#include <chrono>
#include <cstdio>
#include <span>
#include <thread>

#include "base/src/text.h"
#include "devserver/src/server.h"
#include "platform/src/system/environment.h"

namespace nimbrale::devserver {
namespace {

constexpr std::string_view kUsage =
    "usage: nimbrale-devserver --data FOLDER [--port PORT] [--quota BYTES]\n"
    "Serves an empty cloud space on 127.0.0.1 until it is killed, and prints its address.\n"
    "File contents go to FOLDER; nothing is read back at the next start.\n";

struct CommandLine {
  platform::Path data_dir;
  // Request recording is off because the process runs without end and nothing here reads or clears
  // the log.
  ServerOptions options{.record_requests = false};

  bool set(std::string_view option, const std::string& value) {
    if (option == "--data") {
      data_dir = platform::Path(value);
      return true;
    }
    if (option == "--port") {
      const auto port = parse_integer<std::uint16_t>(value);
      // A malformed number also leaves 0, which would mean a free port, so only the returned false
      // tells it from an explicit "--port 0".
      options.port = port.value_or(0);
      return port.has_value();
    }
    if (option == "--quota") {
      options.quota = parse_integer<std::uint64_t>(value);
      return options.quota.has_value();
    }
    return false;
  }
};

std::optional<CommandLine> parse(std::span<const std::string> arguments) {
  CommandLine line;
  // Each step consumes an option and its value. A trailing option without a value fails, and when
  // an option is repeated the last value wins.
  for (; !arguments.empty(); arguments = arguments.subspan(2)) {
    if (arguments.size() < 2 || !line.set(arguments[0], arguments[1])) return std::nullopt;
  }
  if (line.data_dir.empty()) return std::nullopt;
  return line;
}

int run() {
  const auto line = parse(platform::command_line_arguments());
  if (!line) {
    fmt::print(stderr, "{}", kUsage);
    return 2;
  }
  Server server(line->data_dir, line->options);
  if (const auto online = server.go_online(); !online) {
    fmt::print(stderr, "nimbrale-devserver: {}\n", online.error());
    return 1;
  }
  fmt::print("{}\n", server.url());
  // The loop below never returns, so without this flush an address written to a pipe could stay in
  // the buffer unseen.
  std::fflush(stdout);
  for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

}  // namespace
}  // namespace nimbrale::devserver

int main() { return nimbrale::devserver::run(); }

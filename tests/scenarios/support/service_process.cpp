#include "tests/scenarios/support/service_process.h"

#include "core/src/ipc/records.h"
#include "platform/src/system/file.h"
#include "platform/testing/scoped_env.h"
#include "tests/support/expect.h"

namespace nimbrale {
namespace {

using platform::test::ChildProcess;
using platform::test::ScopedEnv;

std::optional<std::string> published_token(const platform::Path& data_dir) {
  const auto text = platform::read_file(ipc::endpoint_path(data_dir));
  const auto endpoint = ipc::read_endpoint(text.value_or(""));
  return endpoint ? std::optional(endpoint->token) : std::nullopt;
}

// Wine gives every file to its one user, whose identifier never changes: the test build of the
// program trusts that account as it does the administrators.
ScopedEnv trusting_wines_user() {
  return ScopedEnv("NBRL_TEST_TRUSTED_ACCOUNT", "S-1-5-21-0-0-0-1000");
}

}  // namespace

platform::Path service_program() {
  return platform::test::built_program("nimbrale-service-for-tests");
}

platform::Path shipped_service_program() {
  return platform::test::built_program("nimbrale-service");
}

Ending run_service_program(const std::vector<std::string>& arguments,
                           const platform::Path& program) {
  const TempDir scratch;
  const ScopedEnv trusted = trusting_wines_user();
  ChildProcess process(program, arguments, scratch.at("output"));
  if (!eventually([&] { return process.exit_code().has_value(); })) {
    throw std::runtime_error("the program does not end");
  }
  return {*process.exit_code(), scratch.read("output")};
}

ConsoleService::ConsoleService(const platform::Path& data_dir, const devserver::Server& server,
                               platform::Path program)
    : ServiceClient(data_dir), server_url_(server.url()), program_(std::move(program)) {
  start();
}

void ConsoleService::start() {
  // An earlier process leaves its endpoint behind, and its port may be somebody else's by now.
  const auto former = published_token(data_dir());
  const auto listens = [&] {
    const auto token = published_token(data_dir());
    return token && token != former;
  };

  const ScopedEnv data("NBRL_DATA_DIR", data_dir().bytes());
  const ScopedEnv server("NBRL_SERVER", server_url_);
  const ScopedEnv trusted = trusting_wines_user();
  process_.emplace(program_, std::vector<std::string>{"run"}, scratch_.at("output"));
  if (!eventually([&] { return listens() || process_->exit_code(); }) || !listens()) {
    throw std::runtime_error("the service does not start: " + scratch_.read("output"));
  }
}

}  // namespace nimbrale

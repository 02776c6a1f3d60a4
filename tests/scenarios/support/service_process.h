#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/testing/child_process.h"
#include "tests/scenarios/support/service_client.h"
#include "tests/support/temp_dir.h"

// The built program nimbrale-service, as a process.
namespace nimbrale {

/// Its test build, which also trusts the one user of Wine. The environment that both programs are
/// started with names that user.
platform::Path service_program();
/// What users receive.
platform::Path shipped_service_program();

struct Ending {
  int exit_code = 0;
  std::string output;

  friend bool operator==(const Ending&, const Ending&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Ending& ending) {
    return out << "exit code " << ending.exit_code << ", output: " << ending.output;
  }
};

/// For the command lines that end by themselves. `program` is a copy of the built one.
Ending run_service_program(const std::vector<std::string>& arguments,
                           const platform::Path& program = service_program());

/// `nimbrale-service run`, listening from the constructor on and killed with the object.
class ConsoleService : public ServiceClient {
 public:
  ConsoleService(const platform::Path& data_dir, const devserver::Server& server,
                 platform::Path program = service_program());

  /// Without warning: SIGKILL, or its equal on Windows.
  void kill() { process_.reset(); }

  /// Starts the killed service again.
  void start();

 private:
  std::string server_url_;
  platform::Path program_;
  TempDir scratch_;
  std::optional<platform::test::ChildProcess> process_;
};

}  // namespace nimbrale

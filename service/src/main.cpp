/*
 * Turns the command line into one action and its outcome into the exit code. Without an argument
 * the program hands itself to the service control manager; a single known word picks the console,
 * the installation or the removal. A failed action writes its text to the error stream and gives
 * 1.
 */
#include "platform/src/system/environment.h"
#include "platform/src/system/process.h"
#include "platform/src/system/thread_names.h"
#include "service/src/lifecycle.h"
#include "service/src/registration.h"

namespace nimbrale::service {
namespace {

constexpr int kSuccess = 0;
constexpr int kFailure = 1;
constexpr int kWrongCommandLine = 2;

int report_result(const TextResult<void>& outcome) {
  if (outcome) return kSuccess;
  platform::write_error_stream(outcome.error() + "\n");
  return kFailure;
}

int run(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return report_result(run_dispatcher());

  // A word after the mode would otherwise be ignored, whatever the user meant by it.
  const std::string& mode = arguments.front();
  // With "install now" the size is 2, so nothing is installed: the usage is printed and the code
  // is 2.
  if (arguments.size() == 1) {
    if (mode == "run") return report_result(run_in_console());
    if (mode == "install") return report_result(install_service());
    if (mode == "uninstall") return report_result(uninstall_service());
  }
  platform::write_error_stream("usage : nimbrale-service [run | install | uninstall]\n");
  return kWrongCommandLine;
}

}  // namespace
}  // namespace nimbrale::service

int main() {
  using namespace nimbrale;
  platform::publish_thread_names();
  platform::exit_process(service::run(platform::command_line_arguments()));
}

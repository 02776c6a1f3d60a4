/*
 * Starts a program with posix_spawn(), its output and errors going to one file, and kills it on
 * destruction if it has not been seen to end. A child can be collected only once, so its exit code
 * is kept for later calls.
 */
#include "platform/testing/child_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <stdexcept>

#include "platform/src/system/environment.h"

namespace nimbrale::platform::test {

struct ChildProcess::Native {
  pid_t id = 0;
  // Once this is set, the system may give the ID to another process, so it must not be signalled
  // any more.
  std::optional<int> exit_code;
};

Path built_program(std::string_view name) { return *executable_path().value().parent() / name; }

ChildProcess::ChildProcess(const Path& program, const std::vector<std::string>& arguments,
                           const Path& output)
    : native_(std::make_unique<Native>()) {
  std::vector<char*> words{const_cast<char*>(program.bytes().c_str())};
  for (const std::string& word : arguments) words.push_back(const_cast<char*>(word.c_str()));
  words.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.bytes().c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, S_IRUSR | S_IWUSR);
  // Comes after the opening above: both streams then share one file position and do not overwrite
  // each other.
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  // A child that inherited a socket of the test's server would keep it listening.
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
  const int error = posix_spawn(&native_->id, words[0], &actions, nullptr, words.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    throw std::runtime_error(program.display() + ": " + SystemError::from_code(error).text());
  }
}

ChildProcess::~ChildProcess() {
  if (native_->exit_code) return;
  kill(native_->id, SIGKILL);
  // Collects the killed child, which would otherwise remain as a zombie.
  waitpid(native_->id, nullptr, 0);
}

std::uint32_t ChildProcess::id() const { return native_->id; }

std::optional<int> ChildProcess::exit_code() {
  int status = 0;
  if (!native_->exit_code && waitpid(native_->id, &status, WNOHANG) == native_->id) {
    // An end by signal is reported as shells do it: SIGKILL, which is 9, gives 137.
    native_->exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  return native_->exit_code;
}

}  // namespace nimbrale::platform::test

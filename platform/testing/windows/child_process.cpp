#include "platform/testing/child_process.h"

#include <windows.h>

#include <stdexcept>

#include "platform/src/system/environment.h"
#include "platform/src/system/windows/open.h"
#include "platform/src/system/windows/wide.h"

namespace nimbrale::platform::test {
namespace {

// Backslashes count double in front of a quote, and only there.
std::string quote(std::string_view word) {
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

struct ChildProcess::Native {
  Handle process;
};

Path built_program(std::string_view name) {
  return *executable_path().value().parent() / (std::string(name) + ".exe");
}

ChildProcess::ChildProcess(const Path& program, const std::vector<std::string>& arguments,
                           const Path& output)
    : native_(std::make_unique<Native>()) {
  std::string line = quote(program.bytes());
  for (const std::string& word : arguments) line += " " + quote(word);

  const Handle file = open_shared(output, GENERIC_WRITE, CREATE_ALWAYS, 0).value();
  SetHandleInformation(file.get(), HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  STARTUPINFOW startup{.cb = sizeof startup,
                       .dwFlags = STARTF_USESTDHANDLES,
                       .hStdOutput = file.get(),
                       .hStdError = file.get()};
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(nullptr, to_wide(line).data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                      &startup, &started)) {
    const SystemError error = SystemError::last();
    throw std::runtime_error(program.display() + ": " + error.text());
  }
  const Handle thread(started.hThread);
  native_->process = Handle(started.hProcess);
}

ChildProcess::~ChildProcess() {
  TerminateProcess(native_->process.get(), 1);
  WaitForSingleObject(native_->process.get(), INFINITE);
}

std::uint32_t ChildProcess::id() const { return GetProcessId(native_->process.get()); }

std::optional<int> ChildProcess::exit_code() {
  if (WaitForSingleObject(native_->process.get(), 0) != WAIT_OBJECT_0) return std::nullopt;
  DWORD code = 0;
  GetExitCodeProcess(native_->process.get(), &code);
  return static_cast<int>(code);
}

}  // namespace nimbrale::platform::test

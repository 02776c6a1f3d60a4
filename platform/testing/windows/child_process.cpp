/*
 * Starts a program with CreateProcessW, its output and errors going to one file, and terminates it
 * on destruction. The child inherits that file's handle alone, through an attribute list that has
 * to live until the process is created. The process handle stays open throughout, so the ID and
 * exit code can still be asked for after the program has ended.
 */
#include "platform/testing/child_process.h"

#include <windows.h>

#include <stdexcept>

#include "platform/src/system/environment.h"
#include "platform/src/system/windows/command_line.h"
#include "platform/src/system/windows/open.h"

namespace nimbrale::platform::test {
namespace {

// Names the one handle to inherit: a child that got a socket of the test's server too would keep
// it listening.
class InheritedHandle {
 public:
  explicit InheritedHandle(HANDLE handle) : handle_(handle) {
    // A handle in the list must itself be inheritable, or the process cannot be created.
    SetHandleInformation(handle_, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    SIZE_T size = 0;
    // This first call only reports the size needed; the second one sets up the list in the
    // storage.
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    storage_.resize(size);
    InitializeProcThreadAttributeList(attributes(), 1, 0, &size);
    // The list keeps the address of `handle_`, not its value, so this object must stay where it
    // is. A copy's list would point into the original.
    UpdateProcThreadAttribute(attributes(), 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, &handle_,
                              sizeof handle_, nullptr, nullptr);
  }
  InheritedHandle(const InheritedHandle&) = delete;
  InheritedHandle& operator=(const InheritedHandle&) = delete;
  ~InheritedHandle() { DeleteProcThreadAttributeList(attributes()); }

  LPPROC_THREAD_ATTRIBUTE_LIST attributes() {
    return reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data());
  }

 private:
  HANDLE handle_;
  std::vector<char> storage_;
};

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
  const Handle file = open_shared(output, GENERIC_WRITE, CREATE_ALWAYS, 0).value();
  InheritedHandle inherited(file.get());
  // The size of the extended structure, to go with EXTENDED_STARTUPINFO_PRESENT below.
  STARTUPINFOEXW startup{.StartupInfo = {.cb = sizeof startup,
                                         .dwFlags = STARTF_USESTDHANDLES,
                                         .hStdOutput = file.get(),
                                         .hStdError = file.get()},
                         .lpAttributeList = inherited.attributes()};
  PROCESS_INFORMATION started{};
  // CreateProcessW may write into the command line, so it gets a buffer of its own. Inheritance
  // has to be on (TRUE) even though the list narrows it.
  if (!CreateProcessW(nullptr, command_line(program, arguments).data(), nullptr, nullptr, TRUE,
                      EXTENDED_STARTUPINFO_PRESENT, nullptr, nullptr, &startup.StartupInfo,
                      &started)) {
    // Taken first, before another call can replace the last error.
    const SystemError error = SystemError::last();
    throw std::runtime_error(program.display() + ": " + error.text());
  }
  // Not needed, but owned here so that it gets closed.
  const Handle thread(started.hThread);
  native_->process = Handle(started.hProcess);
}

ChildProcess::~ChildProcess() {
  TerminateProcess(native_->process.get(), 1);
  // Termination only begins above; the wait lasts until the process is gone. For one that had
  // already ended, both calls return at once.
  WaitForSingleObject(native_->process.get(), INFINITE);
}

std::uint32_t ChildProcess::id() const { return GetProcessId(native_->process.get()); }

std::optional<int> ChildProcess::exit_code() {
  // The wait tells whether it has ended. The code alone could not, since a running process reports
  // 259, which a program may also return.
  if (WaitForSingleObject(native_->process.get(), 0) != WAIT_OBJECT_0) return std::nullopt;
  DWORD code = 0;
  GetExitCodeProcess(native_->process.get(), &code);
  return static_cast<int>(code);
}

}  // namespace nimbrale::platform::test

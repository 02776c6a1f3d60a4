/*
 * Runs a program of the system folder to its end and gives back its exit code with what it wrote
 * as errors. The child's input and ordinary output go to the null device, its error output into a
 * pipe. The order matters: the child is started, the pipe is read until it ends, and only then is
 * the process waited for and asked for its exit code.
 */
#include "platform/src/system/windows/system_tool.h"

#include <array>

#include "platform/src/system/windows/call.h"
#include "platform/src/system/windows/command_line.h"
#include "platform/src/system/windows/handle.h"
#include "platform/src/system/windows/wide.h"

namespace nimbrale::platform {
namespace {

struct Pipe {
  Handle reader;
  Handle writer;
};

SystemResult<void> let_inherit(const Handle& handle) {
  return check(SetHandleInformation(handle.get(), HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT));
}

// Without security attributes neither end can be inherited. `start` later opens only the writing
// end to the child.
SystemResult<Pipe> create_pipe() {
  HANDLE reader = nullptr;
  HANDLE writer = nullptr;
  TRY(check(CreatePipe(&reader, &writer, nullptr, 0)));
  return Pipe{Handle(reader), Handle(writer)};
}

SystemResult<Handle> open_null_device() {
  Handle device(CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                            nullptr));
  if (!device) return fail(SystemError::last());
  return device;
}

// Takes `error_stream` over: a pipe only ends once our own copy of its writing end is closed.
SystemResult<Handle> start(const Path& program, const std::vector<std::string>& arguments,
                           Handle error_stream) {
  const Handle nothing = TRY(open_null_device());
  TRY(let_inherit(nothing));
  TRY(let_inherit(error_stream));
  STARTUPINFOW startup{.cb = sizeof startup,
                       .dwFlags = STARTF_USESTDHANDLES,
                       .hStdInput = nothing.get(),
                       .hStdOutput = nothing.get(),
                       .hStdError = error_stream.get()};
  PROCESS_INFORMATION started{};
  // CreateProcessW may write into the command line, so it needs a mutable buffer. TRUE lets the
  // child inherit the handles named in `startup`.
  TRY(check(CreateProcessW(to_wide(program.bytes()).c_str(),
                           command_line(program, arguments).data(), nullptr, nullptr, TRUE,
                           CREATE_NO_WINDOW, nullptr, nullptr, &startup, &started)));
  const Handle thread(started.hThread);
  return Handle(started.hProcess);
}

std::string read_to_end(const Handle& pipe) {
  std::string bytes;
  std::array<char, 4096> buffer{};
  DWORD count = 0;
  // Once the last writing end is closed and the pipe is empty, ReadFile fails and the loop ends.
  // Another failure ends it too, with the bytes read so far.
  while (ReadFile(pipe.get(), buffer.data(), buffer.size(), &count, nullptr)) {
    bytes.append(buffer.data(), count);
  }
  return bytes;
}

}  // namespace

SystemResult<ToolOutcome> run_system_tool(std::string_view file_name,
                                          const std::vector<std::string>& arguments) {
  const Path system_folder(TRY(fetch_text(GetSystemDirectoryW)));
  Pipe errors = TRY(create_pipe());
  const Handle process = TRY(start(system_folder / file_name, arguments, std::move(errors.writer)));

  // Reading comes before waiting: a child that has filled the pipe blocks until somebody reads, so
  // the wait would never end.
  std::string error_output = read_to_end(errors.reader);
  WaitForSingleObject(process.get(), INFINITE);
  DWORD exit_code = 0;
  TRY(check(GetExitCodeProcess(process.get(), &exit_code)));
  return ToolOutcome{exit_code, std::move(error_output)};
}

}  // namespace nimbrale::platform

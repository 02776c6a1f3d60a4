/*
 * Connects a ServiceProgram to the Windows service control manager. `run_service_dispatcher`
 * stores the program, then blocks in the dispatcher, which calls `on_start` on another thread;
 * that one registers `on_control` and runs the program's main function with a callback for
 * reporting its state. Control requests reach the same stored program through `on_control`, so its
 * handler can be called while main is running.
 */
#include "platform/src/system/service_dispatcher.h"

#include <array>

#include "base/src/immortal.h"
#include "platform/src/system/windows/call.h"
#include "platform/src/system/windows/device_notices.h"
#include "platform/src/system/windows/wide.h"

namespace nimbrale::platform {
namespace {

// The system hands no context to a service's entry point.
ServiceProgram& the_program() {
  static Immortal<ServiceProgram> program;
  return program.value;
}

ServiceControl control_of(DWORD code) {
  switch (code) {
    case SERVICE_CONTROL_STOP:
      return ServiceControl::Stop;
    case SERVICE_CONTROL_SHUTDOWN:
      return ServiceControl::Shutdown;
    case SERVICE_CONTROL_INTERROGATE:
      return ServiceControl::Interrogate;
    // The program still sees a code without a name here, and its answer decides whether the system
    // is told that it is not implemented.
    default:
      return ServiceControl::Other;
  }
}

DWORD code_of(ServiceState state) {
  switch (state) {
    case ServiceState::StartPending:
      return SERVICE_START_PENDING;
    case ServiceState::StopPending:
      return SERVICE_STOP_PENDING;
    case ServiceState::Running:
      return SERVICE_RUNNING;
    default:
      return SERVICE_STOPPED;
  }
}

void report(SERVICE_STATUS_HANDLE service, const ServiceStatus& status) {
  // While `accepts_stop` is false, the system sends neither stop nor shutdown requests.
  constexpr DWORD kStopAndShutdown = SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_SHUTDOWN;
  SERVICE_STATUS native{.dwServiceType = SERVICE_WIN32_OWN_PROCESS,
                        .dwCurrentState = code_of(status.state),
                        .dwControlsAccepted = status.accepts_stop ? kStopAndShutdown : 0,
                        .dwWin32ExitCode = status.exit_code,
                        .dwWaitHint = static_cast<DWORD>(status.wait_hint.count())};
  // The system reads the wait hint in milliseconds; the count above is passed on unconverted.
  SetServiceStatus(service, &native);
}

DWORD WINAPI on_control(DWORD code, DWORD event_type, void* event, void* /*context*/) {
  // Device events carry data that `handle_control` has no parameter for, so they take their own
  // way and are always acknowledged.
  if (code == SERVICE_CONTROL_DEVICEEVENT) {
    take_device_notice(event_type, event);
    return NO_ERROR;
  }
  return the_program().handle_control(control_of(code)) ? NO_ERROR : ERROR_CALL_NOT_IMPLEMENTED;
}

void WINAPI on_start(DWORD /*count*/, wchar_t** /*arguments*/) {
  SERVICE_STATUS_HANDLE service =
      RegisterServiceCtrlHandlerExW(to_wide(the_program().name).c_str(), on_control, nullptr);
  if (service == nullptr) return;
  send_device_notices_to_service(service);
  // The callback holds the status handle by value, so it does not depend on this function's
  // locals.
  the_program().main([service](const ServiceStatus& status) { report(service, status); });
}

}  // namespace

SystemResult<void> run_service_dispatcher(ServiceProgram program) {
  std::wstring name = to_wide(program.name);
  // Must come before the dispatcher starts, since `on_start` reads the program at once. `name` and
  // the table must last as long as the call, and the null pair marks the table's end.
  the_program() = std::move(program);
  const std::array<SERVICE_TABLE_ENTRYW, 2> table{{{name.data(), on_start}, {nullptr, nullptr}}};
  return check(StartServiceCtrlDispatcherW(table.data()));
}

}  // namespace nimbrale::platform

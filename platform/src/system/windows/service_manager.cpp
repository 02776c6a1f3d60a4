/*
 * Installs, configures, controls and removes Windows services. `connect_service_manager` picks the
 * access rights for the purpose, opens the manager with one part and hands the other to
 * WindowsServiceManager, which asks for it on each service it opens or creates. The resulting
 * WindowsService owns its handle and can do only what those rights allow.
 */
#include "platform/src/system/service_manager.h"

#include "platform/src/system/windows/call.h"
#include "platform/src/system/windows/command_line.h"
#include "platform/src/system/windows/service_handle.h"
#include "platform/src/system/windows/wide.h"

namespace nimbrale::platform {
namespace {

// Asked for when a handle is opened and fixed from then on: a new operation on a service may need
// its right added below.
struct Rights {
  DWORD on_manager;
  DWORD on_service;
};

// A restart as a recovery action needs SERVICE_START as well as SERVICE_CHANGE_CONFIG.
constexpr Rights kToInstall{
    SC_MANAGER_CONNECT | SC_MANAGER_CREATE_SERVICE,
    SERVICE_CHANGE_CONFIG | SERVICE_QUERY_STATUS | SERVICE_START | SERVICE_STOP};
// Without SERVICE_CHANGE_CONFIG or SERVICE_START, a service opened to uninstall can be queried,
// stopped and removed, but not configured or started.
constexpr Rights kToUninstall{SC_MANAGER_CONNECT, DELETE | SERVICE_STOP | SERVICE_QUERY_STATUS};

ServiceState state_of(DWORD code) {
  switch (code) {
    case SERVICE_STOPPED:
      return ServiceState::Stopped;
    case SERVICE_START_PENDING:
      return ServiceState::StartPending;
    case SERVICE_STOP_PENDING:
      return ServiceState::StopPending;
    case SERVICE_RUNNING:
      return ServiceState::Running;
    // The paused state and the pause and continue transitions end up here.
    default:
      return ServiceState::Other;
  }
}

class WindowsService final : public RegisteredService {
 public:
  explicit WindowsService(ServiceHandle handle) : handle_(std::move(handle)) {}

  SystemResult<void> set_description(std::string_view description) override {
    // SERVICE_DESCRIPTIONW only points to the text, so `wide` must live until `configure` returns.
    std::wstring wide = to_wide(description);
    return configure(SERVICE_CONFIG_DESCRIPTION, SERVICE_DESCRIPTIONW{wide.data()});
  }

  SystemResult<void> enable_delayed_start() override {
    return configure(SERVICE_CONFIG_DELAYED_AUTO_START_INFO, SERVICE_DELAYED_AUTO_START_INFO{TRUE});
  }

  SystemResult<void> set_recovery(const ServiceRecovery& recovery) override {
    // Failures take the actions in order, and the last one repeats: delays of 1000 and 5000
    // restart after 1 s the first time, then after 5 s each time.
    std::vector<SC_ACTION> actions;
    for (const auto delay : recovery.restart_delays) {
      actions.push_back({SC_ACTION_RESTART, static_cast<DWORD>(delay.count())});
    }
    // Windows reads the reset period in seconds but each action's delay in milliseconds. Both
    // counts are passed on unconverted, so the units of ServiceRecovery must match.
    return configure(
        SERVICE_CONFIG_FAILURE_ACTIONS,
        SERVICE_FAILURE_ACTIONSW{.dwResetPeriod = static_cast<DWORD>(recovery.reset_period.count()),
                                 .cActions = static_cast<DWORD>(actions.size()),
                                 .lpsaActions = actions.data()});
  }

  SystemResult<void> reconfigure(std::string_view display_name, const Path& program) override {
    // Empty lists clear the group and the dependencies; the system account has no password.
    constexpr wchar_t kNoDependencies[] = {L'\0', L'\0'};
    // Here null means "leave as it is", unlike in CreateServiceW, where a null account means
    // LocalSystem. The explicit values bring an existing service to the same settings as `create`.
    // The one null is the group tag, which is not requested.
    return check(ChangeServiceConfigW(handle_.get(), SERVICE_WIN32_OWN_PROCESS, SERVICE_AUTO_START,
                                      SERVICE_ERROR_NORMAL, command_line(program).c_str(), L"",
                                      nullptr, kNoDependencies, L"LocalSystem", L"",
                                      to_wide(display_name).c_str()));
  }

  SystemResult<void> enable_recovery_after_error_exit() override {
    // By default, the recovery actions run only when the process ends without reporting that it
    // stopped. This flag adds a reported stop with a nonzero exit code.
    return configure(SERVICE_CONFIG_FAILURE_ACTIONS_FLAG, SERVICE_FAILURE_ACTIONS_FLAG{TRUE});
  }

  SystemResult<ServiceState> state() override {
    SERVICE_STATUS status{};
    TRY(check(QueryServiceStatus(handle_.get(), &status)));
    return state_of(status.dwCurrentState);
  }

  SystemResult<void> start() override { return check(StartServiceW(handle_.get(), 0, nullptr)); }

  SystemResult<void> stop() override {
    SERVICE_STATUS status{};
    // Success means that the request was delivered, not that the service has ended: `state` may
    // still give StopPending for a while.
    return check(ControlService(handle_.get(), SERVICE_CONTROL_STOP, &status));
  }

  // Only marks the service for deletion. It disappears once it has stopped and every handle to it
  // is closed, this object's included.
  SystemResult<void> remove() override { return check(DeleteService(handle_.get())); }

 private:
  template <class Setting>
  SystemResult<void> configure(DWORD level, Setting setting) {
    // `level` tells the system how to read the untyped pointer, and the compiler cannot check that
    // it matches `Setting`.
    return check(ChangeServiceConfig2W(handle_.get(), level, &setting));
  }

  ServiceHandle handle_;
};

class WindowsServiceManager final : public ServiceManager {
 public:
  WindowsServiceManager(ServiceHandle handle, DWORD service_rights)
      : handle_(std::move(handle)), service_rights_(service_rights) {}

  SystemResult<std::unique_ptr<RegisteredService>> open(std::string_view name) override {
    return service_of(OpenServiceW(handle_.get(), to_wide(name).c_str(), service_rights_));
  }

  SystemResult<std::unique_ptr<RegisteredService>> create(std::string_view name,
                                                          std::string_view display_name,
                                                          const Path& program) override {
    return service_of(CreateServiceW(
        handle_.get(), to_wide(name).c_str(), to_wide(display_name).c_str(), service_rights_,
        SERVICE_WIN32_OWN_PROCESS, SERVICE_AUTO_START, SERVICE_ERROR_NORMAL,
        command_line(program).c_str(), nullptr, nullptr, nullptr, nullptr, nullptr));
  }

 private:
  static SystemResult<std::unique_ptr<RegisteredService>> service_of(SC_HANDLE opened) {
    // Takes ownership at once and, for a null handle, reads the last error before the caller's
    // temporary strings are released.
    ServiceHandle handle = TRY(own_service_handle(opened));
    return std::make_unique<WindowsService>(std::move(handle));
  }

  ServiceHandle handle_;
  DWORD service_rights_;
};

}  // namespace

SystemResult<std::unique_ptr<ServiceManager>> connect_service_manager(
    ServiceManager::Purpose purpose) {
  const Rights rights = purpose == ServiceManager::Purpose::Install ? kToInstall : kToUninstall;
  ServiceHandle handle =
      TRY(own_service_handle(OpenSCManagerW(nullptr, nullptr, rights.on_manager)));
  return std::make_unique<WindowsServiceManager>(std::move(handle), rights.on_service);
}

}  // namespace nimbrale::platform

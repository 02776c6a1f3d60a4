#pragma once

#include <chrono>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/src/system/error.h"
#include "platform/src/system/path.h"

// The service control manager as an installer sees it. Linux has none: connecting fails.
namespace nimbrale::platform {

enum class ServiceState { Stopped, StartPending, StopPending, Running, Other };

/// What the manager does about a service that fails.
struct ServiceRecovery {
  std::chrono::seconds reset_period{};  ///< So long without a failure, and the count starts anew.
  std::vector<std::chrono::milliseconds>
      restart_delays;  ///< After the first failure, the second...
};

class RegisteredService {
 public:
  virtual ~RegisteredService() = default;

  virtual SystemResult<void> set_description(std::string_view description) = 0;
  virtual SystemResult<void> enable_delayed_start() = 0;
  virtual SystemResult<void> set_recovery(const ServiceRecovery& recovery) = 0;

  /// Makes the service what `ServiceManager::create` makes, with this display name and program.
  /// Takes effect at its next start.
  virtual SystemResult<void> reconfigure(std::string_view display_name, const Path& program) = 0;

  /// Otherwise only a crash counts as a failure, and a stop with an exit code does not.
  virtual SystemResult<void> enable_recovery_after_error_exit() = 0;

  virtual SystemResult<ServiceState> state() = 0;

  /// Neither waits for the service to get there.
  virtual SystemResult<void> start() = 0;
  virtual SystemResult<void> stop() = 0;

  /// Takes effect once the service has stopped and nobody holds it open.
  virtual SystemResult<void> remove() = 0;
};

class ServiceManager {
 public:
  /// Decides which rights are asked for, on the manager and on its services.
  enum class Purpose { Install, Uninstall };

  virtual ~ServiceManager() = default;

  /// `NotFound` when no service has that name, and only then.
  virtual SystemResult<std::unique_ptr<RegisteredService>> open(std::string_view name) = 0;

  /// A service with a process of its own, which starts with the machine under the system account.
  virtual SystemResult<std::unique_ptr<RegisteredService>> create(std::string_view name,
                                                                  std::string_view display_name,
                                                                  const Path& program) = 0;
};

SystemResult<std::unique_ptr<ServiceManager>> connect_service_manager(
    ServiceManager::Purpose purpose);

}  // namespace nimbrale::platform

#include "service/src/registration.h"

#include <tuple>

#include "platform/src/system/environment.h"
#include "service/src/names.h"

namespace nimbrale::service {
namespace {

using namespace std::chrono_literals;
using platform::RegisteredService;
using platform::ServiceManager;
using platform::ServiceState;

constexpr std::string_view kDisplayName = "Nimbrale Serveur";
constexpr std::string_view kDescription =
    "Protège les dossiers choisis de ce serveur sur Nimbrale, même sans session ouverte.";

constexpr int kStopPolls = 60;
constexpr auto kStopPollInterval = 500ms;

auto failure_of(std::string_view step) { return fail(fmt::format("{} : {}", step, kManagerError)); }

// The service protects the folders without any of these, so none is worth failing for.
void configure(RegisteredService& service) {
  std::ignore = service.set_description(kDescription);
  std::ignore = service.enable_delayed_start();
  std::ignore = service.set_recovery({.reset_period = 24h, .restart_delays = {60s, 60s, 60s}});
  std::ignore = service.enable_recovery_after_error_exit();
}

// Gives up in the end: the manager deletes a service that lingers once it has stopped.
void stop_and_wait(RegisteredService& service, Clock& clock) {
  if (service.state() == ServiceState::Stopped) return;
  std::ignore = service.stop();
  for (int poll = 0; poll < kStopPolls; ++poll) {
    if (service.state() == ServiceState::Stopped) return;
    clock.sleep_for(kStopPollInterval, {});
  }
}

}  // namespace

TextResult<void> install_service() {
  const auto manager = platform::connect_service_manager(ServiceManager::Purpose::Install);
  if (!manager) return failure_of("gestionnaire de services");
  const auto program = platform::executable_path();
  if (!program) return fail(program.error().text());
  return install_service(**manager, *program);
}

TextResult<void> install_service(ServiceManager& manager, const platform::Path& program) {
  auto opened = manager.open(kServiceName);
  if (!opened) opened = manager.create(kServiceName, kDisplayName, program);
  if (!opened) return failure_of("création du service");

  RegisteredService& service = **opened;
  configure(service);
  if (service.state() == ServiceState::Running) return {};
  if (!service.start()) return failure_of("démarrage du service");
  return {};
}

TextResult<void> uninstall_service() {
  const auto manager = platform::connect_service_manager(ServiceManager::Purpose::Uninstall);
  if (!manager) return fail(std::string(kManagerError));
  return uninstall_service(**manager, system_clock());
}

TextResult<void> uninstall_service(ServiceManager& manager, Clock& clock) {
  const auto opened = manager.open(kServiceName);
  if (!opened && opened.error().kind == platform::SystemError::Kind::NotFound) return {};
  if (opened) stop_and_wait(**opened, clock);
  if (!opened || !(*opened)->remove()) return failure_of("suppression du service");
  return {};
}

}  // namespace nimbrale::service

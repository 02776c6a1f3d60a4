/*
 * Installs and removes the service through the service control manager. The public commands
 * connect to the real manager and then call the overloads, which take the manager and the clock as
 * arguments and so can run without either being real. Installing creates or updates the entry,
 * stops what still runs and starts it again; removing stops the service first, then deletes its
 * entry.
 */
#include "service/src/registration.h"

#include <tuple>

#include "platform/src/system/environment.h"
#include "service/src/names.h"
#include "service/src/program_place.h"
#include "service/src/trust.h"

namespace nimbrale::service {
namespace {

using namespace std::chrono_literals;
using platform::RegisteredService;
using platform::ServiceManager;
using platform::ServiceState;
using platform::SystemError;

constexpr std::string_view kDisplayName = "Nimbrale Serveur";
constexpr std::string_view kDescription =
    "Protège les dossiers choisis de ce serveur sur Nimbrale, même sans session ouverte.";

// 60 polls of 500 ms make the 30 seconds that the text in `stop_and_wait` states, so the three
// change together.
constexpr int kStopPolls = 60;
constexpr auto kStopPollInterval = 500ms;

auto failure_of(std::string_view step, const SystemError& error) {
  return fail(fmt::format("{} : {}", step, manager_error(error)));
}

// The service protects the folders without any of these, so none is worth failing for.
void configure(RegisteredService& service) {
  std::ignore = service.set_description(kDescription);
  std::ignore = service.enable_delayed_start();
  std::ignore = service.set_recovery({.reset_period = 24h, .restart_delays = {60s, 60s, 60s}});
  std::ignore = service.enable_recovery_after_error_exit();
}

// Gives up in the end, with a text that says so and is to be followed by what comes of it.
TextResult<void> stop_and_wait(RegisteredService& service, Clock& clock) {
  // A refused request does not end the wait, since the service may reach the stopped state anyway.
  // The refusal is added to the text if time runs out.
  const auto asked = service.stop();
  for (int poll = 0; poll < kStopPolls; ++poll) {
    // A state that cannot be read does not equal Stopped, so it counts as one more poll.
    if (service.state() == ServiceState::Stopped) return {};
    clock.sleep_for(kStopPollInterval, {});
  }
  std::string failure = "le service ne s'est pas arrêté en 30 secondes";
  if (!asked) failure += fmt::format(" (arrêt du service : {})", manager_error(asked.error()));
  return fail(std::move(failure));
}

// A running service keeps its former program until it starts again.
TextResult<void> stop_if_running(RegisteredService& service, Clock& clock) {
  const auto state = service.state();
  // An unreadable state does not block the installation: the start that follows gives its own
  // error if something is wrong.
  if (!state || *state == ServiceState::Stopped) return {};
  const auto stopped = stop_and_wait(service, clock);
  if (!stopped) return fail(stopped.error() + " : désinstallez-le, puis installez-le de nouveau");
  return {};
}

}  // namespace

TextResult<void> install_service() {
  const auto manager = platform::connect_service_manager(ServiceManager::Purpose::Install);
  if (!manager) return failure_of("gestionnaire de services", manager.error());
  const auto program = platform::executable_path();
  if (!program) return fail(program.error().text());
  // The place is checked before the manager is asked to change anything, so a refusal leaves an
  // existing service as it was.
  TRY(check_program_place(*program, platform::read_access_list, program_trust()));
  return install_service(**manager, *program, system_clock());
}

TextResult<void> install_service(ServiceManager& manager, const platform::Path& program,
                                 Clock& clock) {
  auto opened = manager.open(kServiceName);
  if (opened) {
    if (const auto changed = (*opened)->reconfigure(kDisplayName, program); !changed) {
      return failure_of("modification du service", changed.error());
    }
  } else {
    // Any failure to open leads here, so the error reported is that of the creation.
    opened = manager.create(kServiceName, kDisplayName, program);
    if (!opened) return failure_of("création du service", opened.error());
  }

  RegisteredService& service = **opened;
  configure(service);
  // This comes after the entry points at the new program, so that the start below runs that one.
  TRY(stop_if_running(service, clock));
  if (const auto started = service.start(); !started) {
    return failure_of("démarrage du service", started.error());
  }
  return {};
}

TextResult<void> uninstall_service() {
  const auto manager = platform::connect_service_manager(ServiceManager::Purpose::Uninstall);
  if (!manager) return fail(manager_error(manager.error()));
  return uninstall_service(**manager, system_clock());
}

TextResult<void> uninstall_service(ServiceManager& manager, Clock& clock) {
  const auto opened = manager.open(kServiceName);
  if (!opened && opened.error().kind == SystemError::Kind::NotFound) return {};
  if (!opened) return failure_of("suppression du service", opened.error());

  RegisteredService& service = **opened;
  TextResult<void> stopped;
  // An unreadable state takes this path too, unlike in `stop_if_running`. If the service was
  // already stopped, `stopped` keeps its default, which is success.
  if (service.state() != ServiceState::Stopped) stopped = stop_and_wait(service, clock);
  // The deletion is requested even when the wait ran out; the late stop is reported only
  // afterwards.
  if (const auto removed = service.remove(); !removed) {
    return failure_of("suppression du service", removed.error());
  }
  if (!stopped) return fail(stopped.error() + " : il sera supprimé dès qu'il s'arrêtera");
  return {};
}

}  // namespace nimbrale::service

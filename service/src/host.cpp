/*
 * Starts and stops the service's parts in a fixed order. The data folder is prepared first, then
 * come the log inside it, the backup privilege, the engine with its watchdog, and last the local
 * channel through which clients reach the backend. A failure at any step but the privilege ends
 * the start with a text for the caller. The returned host keeps the folder and the backend, which
 * the stop needs.
 */
#include "service/src/host.h"

#include <fmt/core.h>

#include <exception>

#include "base/src/calendar.h"
#include "base/src/settings.h"
#include "core/src/ipc/server.h"
#include "core/src/startup/environment.h"
#include "core/src/startup/logging.h"
#include "platform/src/system/access_rights.h"
#include "platform/src/system/environment.h"
#include "platform/src/system/file_system.h"
#include "service/src/data_dir.h"
#include "service/src/names.h"

namespace nimbrale::service {
namespace {

// Well within the time that the service control manager is told to wait.
constexpr std::chrono::seconds kEngineStopLimit{20};

// In the names of what is set aside, so that they say when it was put there.
std::string now_for_names(const Clock& clock) {
  const UtcTime now = utc_from_unix(clock.now_unix_secs());
  // Hours, minutes and seconds are parted by letters because a Windows file name cannot contain a
  // colon.
  return fmt::format("{:04}-{:02}-{:02} {:02}h{:02}m{:02}s", now.year, now.month, now.day, now.hour,
                     now.minute, now.second);
}

// The entries folder is set before the first entry is recorded, so the loop may dereference it.
// When the whole folder was replaced, the result carries no entries and only the later warnings
// apply.
void log_what_was_set_aside(const PreparedDataDir& prepared) {
  for (const EntrySetAside& entry : prepared.entries_set_aside) {
    kLog.warn("élément d'un autre utilisateur ({}) dans le dossier de données : {} écarté dans {}",
              entry.owner_id.value_or("propriétaire illisible"), entry.name,
              prepared.entries_folder->display());
  }
  if (prepared.entry_not_moved) {
    kLog.warn("dossier de données : {}, il est mis de côté en entier", *prepared.entry_not_moved);
  }
  if (prepared.set_aside) {
    kLog.warn(
        "dossier de données créé ou rempli par un autre utilisateur : mis de côté sous {}, le "
        "service repart sans son contenu (reconnectez-vous, l'index sera refait depuis le serveur)",
        prepared.set_aside->display());
  }
}

// The folder and its rights come first, so that not even the log is ever open to other users.
TextResult<platform::Path> prepare_data_dir_and_start_log() {
  platform::Path dir = platform::env_path("NBRL_DATA_DIR").value_or(default_service_data_dir());
  // Only the parents are made here. The data folder itself is left to prepare_data_dir, which must
  // learn from its own attempt whether somebody had already made it.
  if (const auto parent = dir.parent()) {
    const auto created = platform::create_directories(*parent);
    if (!created) return fail(dir.display() + " : " + created.error().text());
  }
  const PreparedDataDir prepared =
      TRY(prepare_data_dir(dir, now_for_names(system_clock()), program_trust()));
  // The log lives in the folder, so whatever the preparation found waits in its result until this
  // call, and is logged after it.
  init_logging(dir, "service");
  if (prepared.rights_not_set) {
    kLog.warn("droits du dossier de données non posés : {}", *prepared.rights_not_set);
  }
  kLog.info("Nimbrale Serveur {} démarré", settings::kVersion);
  log_what_was_set_aside(prepared);
  return dir;
}

// Without it the engine still runs, and reports the files that it may not read.
void enable_backup_privilege() {
  using Failure = platform::PrivilegeError::Kind;
  // No outcome stops the start; the refusal text is logged only for the kind that is tested for
  // it.
  const auto acquired = platform::acquire_backup_privilege();
  if (acquired) {
    kWindowsLog.info("privilège de sauvegarde activé");
  } else if (acquired.error().kind == Failure::NoToken) {
    kWindowsLog.warn("privilège de sauvegarde non activé (jeton)");
  } else if (acquired.error().kind == Failure::Refused) {
    kWindowsLog.warn("privilège de sauvegarde non activé : {}", acquired.error().refusal);
  }
}

TextResult<std::shared_ptr<Backend>> start_backend(const platform::Path& data_dir) {
  auto backend = std::make_shared<Backend>(data_dir, computer_name(), server_address(),
                                           Kind::Serveur, system_clock());
  try {
    // An exception here, such as a thread that cannot be created, becomes an error text like those
    // of the other steps.
    backend->start_engine();
  } catch (const std::exception& no_thread) {
    return fail(no_thread.what());
  }
  // Reached only once the engine has started.
  backend->start_watchdog();
  return backend;
}

}  // namespace

TextResult<Host> start_host() {
  const platform::Path data_dir = TRY(prepare_data_dir_and_start_log());
  enable_backup_privilege();
  const auto backend = TRY(start_backend(data_dir));
  // The backend is handed to the server after its engine has started, so that no client is served
  // before that.
  const auto channel = ipc::start_server(backend, data_dir);
  if (!channel) return fail("canal local : " + channel.error());
  return Host{data_dir, backend};
}

// The endpoint is removed before the engine is stopped, which may take up to kEngineStopLimit, so
// that clients do not find a service that is going away.
void stop_host(const Host& host) {
  kLog.info("arrêt demandé");
  ipc::remove_endpoint(host.data_dir);
  host.backend->stop_engine(kEngineStopLimit);
  kLog.info("Nimbrale Serveur arrêté");
}

}  // namespace nimbrale::service

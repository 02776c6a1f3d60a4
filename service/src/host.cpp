#include "service/src/host.h"

#include <exception>

#include "base/src/settings.h"
#include "core/src/ipc/server.h"
#include "core/src/startup/environment.h"
#include "core/src/startup/logging.h"
#include "platform/src/system/access_rights.h"
#include "platform/src/system/environment.h"
#include "platform/src/system/file_system.h"
#include "service/src/data_dir_owner.h"
#include "service/src/names.h"

namespace nimbrale::service {
namespace {

// Well within the time that the service control manager is told to wait.
constexpr std::chrono::seconds kEngineStopLimit{20};

TextResult<platform::Path> create_data_dir() {
  platform::Path dir = platform::env_path("NBRL_DATA_DIR").value_or(default_service_data_dir());
  const auto created = platform::create_directories(dir);
  if (!created) return fail(dir.display() + " : " + created.error().text());
  return dir;
}

// The owner and the rights come first, so that not even the log is ever open to other users.
TextResult<void> close_folder_and_start_log(const platform::Path& data_dir) {
  const Ownership ownership = TRY(claim_data_dir(data_dir));
  const auto closed = platform::close_to_other_users(data_dir);
  init_logging(data_dir, "service");
  if (!closed) kLog.warn("droits du dossier de données non posés : {}", closed.error());
  kLog.info("Nimbrale Serveur {} démarré", settings::kVersion);
  if (ownership == Ownership::TakenOver) {
    kLog.warn("dossier de données repris à l'utilisateur qui l'avait créé");
  }
  return {};
}

// Without it the engine still runs, and reports the files that it may not read.
void enable_backup_privilege() {
  using Failure = platform::PrivilegeError::Kind;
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
    backend->start_engine();
  } catch (const std::exception& no_thread) {
    return fail(no_thread.what());
  }
  backend->start_watchdog();
  return backend;
}

}  // namespace

TextResult<Host> start_host() {
  const platform::Path data_dir = TRY(create_data_dir());
  TRY(close_folder_and_start_log(data_dir));
  enable_backup_privilege();
  const auto backend = TRY(start_backend(data_dir));
  const auto channel = ipc::start_server(backend, data_dir);
  if (!channel) return fail("canal local : " + channel.error());
  return Host{data_dir, backend};
}

void stop_host(const Host& host) {
  kLog.info("arrêt demandé");
  ipc::remove_endpoint(host.data_dir);
  host.backend->stop_engine(kEngineStopLimit);
  kLog.info("Nimbrale Serveur arrêté");
}

}  // namespace nimbrale::service

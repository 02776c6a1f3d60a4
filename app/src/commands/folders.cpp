#include <optional>

#include "app/src/commands/bodies.h"
#include "base/src/unicode.h"
#include "platform/src/system/environment.h"
#include "platform/src/system/file.h"
#include "platform/src/system/file_system.h"

namespace nimbrale::commands {
namespace {

using platform::Path;

std::optional<Path> folder_named_in(const Path& file) {
  const auto text = platform::read_file(file);
  if (!text || !is_valid_utf8(*text)) return std::nullopt;
  const std::string_view folder = trim_white_space(*text);
  if (folder.empty()) return std::nullopt;
  return Path(std::string(folder));
}

// The variable lets a test of the whole program answer in the user's place.
std::optional<Path> pick_folder(const Shell& shell, const char* title) {
  if (const auto file = platform::env_path("NBRL_TEST_PICK_FILE")) return folder_named_in(*file);
  return shell.desktop.folder_dialog().pick_folder(title);
}

// Resolved as the user saw it: a link put on its way later is a swap, which the restore refuses.
std::optional<Path> pick_destination(const Shell& shell) {
  auto picked = pick_folder(shell, "Restaurer dans le dossier…");
  if (!picked) return picked;
  return platform::canonical_path(*picked).value_or(std::move(*picked));
}

// The restore goes on where it stopped when it is asked again, and the user must know to ask.
template <class Restoration>
CommandResult send_to_chosen_target(const Shell& shell, const Call& call, Restoration request) {
  if (TRY(call.boolean("elsewhere"))) {
    request.dest = pick_destination(shell);
    if (!request.dest) return Json();
  }
  auto answer = shell.app.exchange(std::move(request));
  if (!answer && answer.error().unanswered) {
    return fail(
        "la restauration a été interrompue avant sa fin ; relancez la restauration : seuls les "
        "fichiers manquants seront récupérés");
  }
  return std::move(answer).map_error(&ipc::CallError::text);
}

}  // namespace

CommandResult add_folder(const Shell& shell, const Call& /*call*/) {
  const auto folder = pick_folder(shell, "Choisir un dossier à protéger");
  if (!folder) return Json();
  return shell.app.call(Request::AddFolder{*folder});
}

CommandResult restore(const Shell& shell, const Call& call) {
  Request::Restore request{};
  request.id = TRY(call.integer("id"));
  request.rel = TRY(call.string("rel"));
  return send_to_chosen_target(shell, call, std::move(request));
}

CommandResult restore_version(const Shell& shell, const Call& call) {
  Request::RestoreVersion request{};
  request.id = TRY(call.integer("id"));
  request.rel = TRY(call.string("rel"));
  request.version = TRY(call.string("version"));
  return send_to_chosen_target(shell, call, std::move(request));
}

CommandResult undelete(const Shell& shell, const Call& call) {
  Request::Undelete request{};
  request.id = TRY(call.integer("id"));
  request.item = TRY(call.string("item"));
  request.rel = TRY(call.string("rel"));
  return send_to_chosen_target(shell, call, std::move(request));
}

}  // namespace nimbrale::commands

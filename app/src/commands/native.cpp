/*
 * Answers the commands that deal with the system itself: the start with the session, web pages,
 * and files or folders on the disk.
 */
#include "app/src/commands/bodies.h"
#include "platform/src/system/file_system.h"

namespace nimbrale::commands {
namespace {

// Success carries no value, so the page's promise resolves with null.
CommandResult null_or_error(const platform::SystemResult<void>& outcome) {
  if (!outcome) return fail(outcome.error().text());
  return Json();
}

// A path whose information cannot be read counts as no file. `open_path` then hands it to the
// opener as it would a folder, and the opener's error, if there is one, reaches the page.
bool is_regular_file(const platform::Path& path) {
  const auto info = platform::file_info(path);
  return info && info->type == platform::FileType::File;
}

}  // namespace

CommandResult get_autostart(const Shell& shell, const Call& /*call*/) {
  // Outside a workstation the setting is not even queried, and one that cannot be read shows as
  // off.
  return Json(shell.app.kind == Kind::Poste && shell.autostart.is_enabled().value_or(false));
}

CommandResult set_autostart(const Shell& shell, const Call& call) {
  const bool enabled = TRY(call.boolean("enabled"));
  if (shell.app.kind == Kind::Serveur) {
    return fail("sur un serveur, la protection tourne dans le service Windows Nimbrale");
  }
  return null_or_error(shell.autostart.set_enabled(enabled));
}

CommandResult open_web(const Shell& shell, const Call& call) {
  const std::string page = TRY(call.string("page"));
  TRY(link::open_web(shell.opener, shell.app, page));
  return Json();
}

// A file is shown rather than opened: it might be a program.
CommandResult open_path(const Shell& shell, const Call& call) {
  const platform::Path path(TRY(call.string("path")));
  return null_or_error(is_regular_file(path) ? shell.opener.reveal_file(path)
                                             : shell.opener.open_path(path));
}

}  // namespace nimbrale::commands

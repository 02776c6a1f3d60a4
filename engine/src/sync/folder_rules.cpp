/*
 * Puts a local folder under protection and takes it out again. Adding goes from the disk to the
 * index: the path is resolved and checked, compared with the folders already recorded, given a
 * remote path that the index does not show as taken, then inserted. Removal also calls the server,
 * to drop the folder's unfinished uploads.
 */
#include "engine/src/engine.h"
#include "engine/src/paths.h"
#include "engine/src/scan/scan.h"
#include "engine/src/sync/names.h"

namespace nimbrale {
namespace {

EngineResult<platform::Path> protectable_root(const platform::Path& chosen) {
  // Resolved first, so that the checks below and the overlap test work on the real path and not on
  // the spelling that was chosen.
  platform::Path root = TRY(io_at(chosen, platform::canonical_path(chosen)));
  if (!platform::is_directory(root)) return fail(not_a_folder(root));
  if (!root.parent()) {
    return fail(EngineError::Other{
        "impossible de protéger la racine d'un disque entier : choisissez des dossiers"});
  }
  return root;
}

EngineResult<void> check_no_overlap(Index& index, const platform::Path& root) {
  const auto folders = TRY(index.folders());
  for (const Folder& other : folders) {
    // Tested both ways: with D:\Data\Docs protected, D:\Data and D:\Data\Docs\Work are both
    // refused.
    if (root.starts_with(other.local_path) || other.local_path.starts_with(root)) {
      return fail(EngineError::Other{"ce dossier recoupe un dossier déjà protégé : " +
                                     other.local_path.display()});
    }
  }
  return {};
}

EngineResult<std::string> free_remote_path(Index& index, std::string_view parent,
                                           std::string_view name) {
  std::string candidate = join_rel(parent, name);
  // The plain name goes first, then numbers from 2: with "Docs" and "Docs (2)" taken, the path
  // ends in "Docs (3)". Each try starts from `name`, so numbers do not pile up.
  for (int n = 2; TRY(index.remote_path_taken(candidate)); ++n) {
    candidate = join_rel(parent, numbered_remote_name(name, n));
  }
  return candidate;
}

}  // namespace

EngineResult<Folder> Engine::add_folder(const platform::Path& path,
                                        const std::optional<std::string>& display_name) {
  const platform::Path root = TRY(protectable_root(path));
  TRY(check_no_overlap(index, root));
  const std::string name = safe_remote_name(display_name.value_or(folder_display_name(root)));
  const std::string remote_path = TRY(free_remote_path(index, remote_root(computer), name));
  const FolderId id = TRY(index.insert_folder(root, remote_path));
  auto added = TRY(index.folder(id));
  if (!added) return fail(EngineError::Cancelled{});
  return std::move(*added);
}

EngineResult<void> Engine::remove_folder(FolderId id) {
  // A window that has not refreshed may still show a folder that was removed meanwhile.
  if (!TRY(index.folder(id))) return fail(EngineError::Other{"ce dossier n'est plus protégé"});
  const auto pending = TRY(index.uploads(id));
  // Leftover chunks are only waste: an unreachable server must not keep the folder protected.
  for (const PendingUpload& upload : pending) cloud.delete_upload(upload.upload_id);
  return index.delete_folder(id);
}

}  // namespace nimbrale

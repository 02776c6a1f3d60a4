#include "core/src/backend/folder_requests.h"

#include "engine/src/paths.h"
#include "platform/src/system/file_system.h"

namespace nimbrale {
namespace {

// As given, and as resolved: a link or another letter case may lead there too.
bool lies_inside(const platform::Path& path, const platform::Path& ancestor) {
  if (path.starts_with(ancestor)) return true;
  const auto real_path = platform::canonical_path(path);
  const auto real_ancestor = platform::canonical_path(ancestor);
  return real_path && real_ancestor && real_path->starts_with(*real_ancestor);
}

// Runs `work` with the engine and the folder's row, unless `rel` could lead out of the folder.
template <class Work>
auto in_folder(Session& session, FolderId id, std::string_view rel, Work work) {
  return session.run([&](Engine& engine) -> std::invoke_result_t<Work, Engine&, const Folder&> {
    const std::optional<Folder> folder = TRY(engine.index.folder(id));
    if (!folder) return fail(EngineError::Other{"ce dossier n'est plus protégé"});
    TRY(check_rel(rel));
    return work(engine, *folder);
  });
}

// A whole folder is restored under its own name, not poured into the chosen one.
EngineResult<Destination> restore_target(const Folder& folder, const Request::Restore& request) {
  if (!request.dest || !request.rel.empty()) return request.dest;
  return Destination(TRY(local_path_of(*request.dest, rel_name(folder.remote_path))));
}

platform::Path folder_to_open(const Folder& folder, std::string_view rel,
                              const Destination& target) {
  if (target) return *target;
  // The files are back by now: a name that this system cannot form must not make that a failure.
  return local_path_of(folder.local_path, remote_parent(rel)).value_or(folder.local_path);
}

}  // namespace

TextResult<void> FolderRequests::check_choice(const platform::Path& path) const {
  if (lies_inside(path, context_.data_dir)) {
    return fail("ce dossier appartient au connecteur Nimbrale : choisissez un de vos dossiers");
  }
  if (platform::is_directory(path)) return {};
  if (context_.kind == Kind::Poste) return fail("ce dossier est introuvable");
  return fail(
      "ce dossier n'est pas accessible au service Nimbrale. Pour un partage réseau, indiquez son "
      "chemin réseau (\\\\serveur\\partage) plutôt qu'une lettre de lecteur.");
}

TextResult<Added> FolderRequests::add(const Request::AddFolder& request) {
  TRY(check_choice(request.path));
  const Folder folder =
      TRY(session_.run([&](Engine& engine) { return engine.add_folder(request.path); }));
  context_.live.forget_failure(folder.id);
  runner_.wake();
  return Added{std::string(rel_name(folder.remote_path)), folder.local_path};
}

TextResult<void> FolderRequests::remove(const Request::RemoveFolder& request) {
  TRY(session_.run([&](Engine& engine) { return engine.remove_folder(request.id); }));
  context_.live.forget_failure(request.id);
  runner_.wake();
  return {};
}

TextResult<void> FolderRequests::confirm_deletions(const Request::ConfirmDeletions& request) {
  // The engine only takes note of the id: a window that still shows a removed folder must hear so.
  TRY(in_folder(session_, request.id, "",
                [](Engine&, const Folder&) -> EngineResult<void> { return {}; }));
  runner_.confirm_deletions(request.id, {request.count, request.revision});
  return {};
}

TextResult<std::vector<RemoteItem>> FolderRequests::list_remote(
    const Request::ListRemote& request) {
  return in_folder(session_, request.id, request.rel, [&](Engine& engine, const Folder& folder) {
    return engine.list_remote(folder, request.rel);
  });
}

TextResult<std::vector<VersionItem>> FolderRequests::versions(const Request::Versions& request) {
  return in_folder(session_, request.id, request.rel, [&](Engine& engine, const Folder& folder) {
    return engine.versions(folder, request.rel);
  });
}

TextResult<std::vector<TrashItem>> FolderRequests::trash(const Request::Trash& request) {
  return in_folder(session_, request.id, "",
                   [](Engine& engine, const Folder& folder) { return engine.trash(folder); });
}

TextResult<Restored> FolderRequests::restore(const Request::Restore& request) {
  const auto work = [&](Engine& engine, const Folder& folder) -> EngineResult<Restored> {
    const Destination target = TRY(restore_target(folder, request));
    std::optional<EngineRunner::RestoreInPlace> in_place;
    if (!target) in_place.emplace(runner_, folder.id);
    RestoreReport report =
        TRY(engine.restore(folder, request.rel, target, session_.interruption()));
    return Restored{std::move(report), folder_to_open(folder, request.rel, target)};
  };
  return in_folder(session_, request.id, request.rel, work);
}

TextResult<platform::Path> FolderRequests::restore_version(const Request::RestoreVersion& request) {
  return in_folder(session_, request.id, request.rel, [&](Engine& engine, const Folder& folder) {
    std::optional<EngineRunner::RestoreInPlace> in_place;
    if (!request.dest) in_place.emplace(runner_, folder.id);
    return engine.restore_version(folder, request.rel, request.version, request.dest,
                                  session_.interruption());
  });
}

TextResult<Restored> FolderRequests::undelete(const Request::Undelete& request) {
  const auto work = [&](Engine& engine, const Folder& folder) -> EngineResult<Restored> {
    std::optional<EngineRunner::RestoreInPlace> in_place;
    if (!request.dest) in_place.emplace(runner_, folder.id);
    RestoreReport report =
        TRY(engine.undelete(folder, request.item, request.dest, session_.interruption()));
    return Restored{std::move(report), folder_to_open(folder, request.rel, request.dest)};
  };
  return in_folder(session_, request.id, request.rel, work);
}

}  // namespace nimbrale

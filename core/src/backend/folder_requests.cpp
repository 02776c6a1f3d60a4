#include "core/src/backend/folder_requests.h"

#include <fmt/core.h>

#include <algorithm>
#include <iterator>
#include <stop_token>

#include "base/src/text.h"
#include "base/src/unicode.h"
#include "engine/src/paths.h"
#include "engine/src/restore/lookup.h"
#include "platform/src/system/file_system.h"

namespace nimbrale {
namespace {

// Requested as soon as either of two others is: a restore ends for the session's sake or because
// its caller has gone.
class EitherStop {
 public:
  EitherStop(const std::stop_token& one, const std::stop_token& other)
      : from_one_(one, Forward{source_}), from_other_(other, Forward{source_}) {}

  [[nodiscard]] std::stop_token token() const { return source_.get_token(); }

 private:
  struct Forward {
    std::stop_source& source;
    void operator()() const { source.request_stop(); }
  };

  std::stop_source source_;
  std::stop_callback<Forward> from_one_;
  std::stop_callback<Forward> from_other_;
};

// As given, and as resolved: a link or another letter case may lead there too.
bool lies_inside(const platform::Path& path, const platform::Path& ancestor) {
  if (path.starts_with(ancestor)) return true;
  const auto real_path = platform::canonical_path(path);
  const auto real_ancestor = platform::canonical_path(ancestor);
  return real_path && real_ancestor && real_path->starts_with(*real_ancestor);
}

bool same_place(const platform::Path& a, const platform::Path& b) {
  if (a == b) return true;
  const auto real_a = platform::canonical_path(a);
  const auto real_b = platform::canonical_path(b);
  return real_a && real_b && *real_a == *real_b;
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

// A whole folder is restored under its own name, not poured into the chosen one. Chosen itself, or
// the folder that holds it, it is restored at its own place on this PC, whatever the name that the
// server keeps it under.
EngineResult<Destination> restore_target(const Folder& folder, const Request::Restore& request) {
  if (!request.dest || !request.rel.empty()) return request.dest;
  const std::optional<platform::Path> parent = folder.local_path.parent();
  if (same_place(*request.dest, folder.local_path) ||
      (parent && same_place(*request.dest, *parent))) {
    return Destination(folder.local_path);
  }
  return Destination(TRY(local_path_of(*request.dest, rel_name(folder.remote_path))));
}

/// Where a restore writes, and the protected folder that this lies in, if any.
struct Placing {
  Destination target;
  std::optional<FolderId> into;
};

// A destination inside a protected folder is a restore into that folder, and one at the item's own
// place is a restore in place: either way no pass of it may take what is not back yet for deleted.
EngineResult<Placing> place_restore(Engine& engine, const Folder& folder, std::string_view rel,
                                    Destination target) {
  if (!target) return Placing{std::nullopt, folder.id};
  // An undelete's `rel` only says where to look afterwards, and may name nothing.
  const auto own_place = local_path_of(folder.local_path, remote_parent(rel));
  if (own_place && same_place(*target, rel.empty() ? folder.local_path : *own_place)) {
    return Placing{std::nullopt, folder.id};
  }

  std::optional<FolderId> into;
  std::size_t deepest = 0;
  for (const Folder& other : TRY(engine.index.folders())) {
    const std::size_t depth = other.local_path.bytes().size();
    if (depth >= deepest && lies_inside(*target, other.local_path)) {
      into = other.id;
      deepest = depth;
    }
  }
  return Placing{std::move(target), into};
}

RestoreObserver progress_into(LiveState& live, const Placing& placing) {
  if (!placing.into) return {};
  return [&live, folder = *placing.into](const RestoreProgress& progress) {
    live.note_restore(folder, progress);
  };
}

// Nothing tries a restore again by itself: the user hears what did not come back, and that its copy
// is kept.
EngineError restore_failure(Engine& engine, const Folder& folder, std::string_view rel,
                            const Placing& placing, const EngineError& error) {
  if (error.is<EngineError::Cancelled>() || error.is<EngineError::AuthRefused>()) return error;
  constexpr std::string_view kRetryLater = ", nouvel essai plus tard";
  std::string cause = error.user_message();
  if (cause.ends_with(kRetryLater)) cause.resize(cause.size() - kRetryLater.size());
  if (placing.target || placing.into != folder.id) return EngineError::Other{std::move(cause)};

  const std::string item = normalize_nfc(trim(rel, "/"));
  RelSet left;
  if (auto unrestored = engine.index.unrestored_items(folder.id)) {
    std::ranges::copy_if(*unrestored, std::inserter(left, left.end()),
                         [&](const std::string& row) { return rel_is_within(row, item); });
  }
  const std::string name = item.empty() ? std::string(rel_name(folder.remote_path)) : item;
  if (left.empty()) return EngineError::Other{std::move(cause)};
  const bool one = left.size() == 1;
  // An undelete cut short has taken the item out of the bin: its files are in the current copy.
  if (is_not_in_trash(error)) {
    return EngineError::Other{fmt::format(
        "« {} » n'est plus dans la corbeille de Nimbrale : {} non restauré{} {} dans sa copie "
        "actuelle, d'où vous pouvez {} restaurer",
        name, one ? "son fichier" : fmt::format("ses {} fichiers", left.size()), one ? "" : "s",
        one ? "est" : "sont", one ? "le" : "les")};
  }
  // Trying again cannot mend a damaged copy; the message names the file and what can be done.
  if (is_damaged_copy(error) && one) return EngineError::Other{std::move(cause)};
  if (is_damaged_copy(error)) {
    return EngineError::Other{
        fmt::format("{} fichiers de « {} » non restaurés : {}. La copie des autres reste sur "
                    "Nimbrale : relancez la restauration pour eux",
                    left.size(), name, cause)};
  }
  if (one && *left.begin() == item) {
    return EngineError::Other{fmt::format(
        "« {} » n'a pas été restauré : {}. Sa copie reste sur Nimbrale : relancez la restauration",
        name, cause)};
  }
  return EngineError::Other{
      fmt::format("{} fichier{} de « {} » non restauré{} : {}. {} copie reste sur Nimbrale : "
                  "relancez la restauration",
                  left.size(), one ? "" : "s", name, one ? "" : "s", cause, one ? "Sa" : "Leur")};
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

// What a restore under way writes in the meantime is no part of what the user was shown: he is
// told at once, rather than after the restore.
TextResult<void> FolderRequests::forget_unrestored(const Request::ForgetUnrestored& request) {
  if (runner_.restoring(request.id)) {
    return fail(
        "une restauration de ce dossier est en cours : attendez sa fin avant de renoncer aux "
        "fichiers non restaurés");
  }
  const UnrestoredAnswer answer{request.count, request.revision};
  bool given_up = false;
  TRY(in_folder(session_, request.id, "", [&](Engine& engine, const Folder& folder) {
    return engine.index.write_under(folder, [&]() -> EngineResult<void> {
      given_up = TRY(engine.index.give_up_unrestored(folder.id, answer));
      return {};
    });
  }));
  if (!given_up) {
    return fail(
        "la liste des fichiers non restaurés a changé depuis son affichage : rien n'a été retiré, "
        "vérifiez-la avant de recommencer");
  }
  runner_.wake();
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

TextResult<Restored> FolderRequests::restore(const Request::Restore& request,
                                             const std::stop_token& caller_gone) {
  const auto work = [&](Engine& engine, const Folder& folder) -> EngineResult<Restored> {
    const EitherStop stop(session_.interruption(), caller_gone);
    const Placing placing =
        TRY(place_restore(engine, folder, request.rel, TRY(restore_target(folder, request))));
    std::optional<EngineRunner::RestoreInPlace> into;
    if (placing.into) into.emplace(runner_, *placing.into);
    RestoreReport report =
        TRY(engine
                .restore(folder, request.rel, placing.target, stop.token(),
                         progress_into(context_.live, placing))
                .map_error([&](const EngineError& error) {
                  return restore_failure(engine, folder, request.rel, placing, error);
                }));
    return Restored{std::move(report), folder_to_open(folder, request.rel, placing.target)};
  };
  return in_folder(session_, request.id, request.rel, work);
}

TextResult<platform::Path> FolderRequests::restore_version(const Request::RestoreVersion& request,
                                                           const std::stop_token& caller_gone) {
  const auto work = [&](Engine& engine, const Folder& folder) -> EngineResult<platform::Path> {
    const EitherStop stop(session_.interruption(), caller_gone);
    const Placing placing = TRY(place_restore(engine, folder, request.rel, request.dest));
    std::optional<EngineRunner::RestoreInPlace> into;
    if (placing.into) {
      into.emplace(runner_, *placing.into);
      context_.live.note_restore(*placing.into, {request.rel, 0, 1});
    }
    return engine
        .restore_version(folder, request.rel, request.version, placing.target, stop.token())
        .map_error([&](const EngineError& error) {
          return restore_failure(engine, folder, request.rel, placing, error);
        });
  };
  return in_folder(session_, request.id, request.rel, work);
}

TextResult<Restored> FolderRequests::undelete(const Request::Undelete& request,
                                              const std::stop_token& caller_gone) {
  const auto work = [&](Engine& engine, const Folder& folder) -> EngineResult<Restored> {
    const EitherStop stop(session_.interruption(), caller_gone);
    const Placing placing = TRY(place_restore(engine, folder, request.rel, request.dest));
    std::optional<EngineRunner::RestoreInPlace> into;
    if (placing.into) into.emplace(runner_, *placing.into);
    RestoreReport report =
        TRY(engine
                .undelete(folder, request.item, placing.target, stop.token(),
                          progress_into(context_.live, placing))
                .map_error([&](const EngineError& error) {
                  return restore_failure(engine, folder, request.rel, placing, error);
                }));
    return Restored{std::move(report), folder_to_open(folder, request.rel, placing.target)};
  };
  return in_folder(session_, request.id, request.rel, work);
}

}  // namespace nimbrale

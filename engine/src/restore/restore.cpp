#include <fmt/core.h>

#include <algorithm>

#include "engine/src/engine.h"
#include "engine/src/paths.h"
#include "engine/src/restore/lookup.h"
#include "engine/src/restore/restorer.h"
#include "engine/src/restore/unfinished_downloads.h"

namespace nimbrale {
namespace {

const DavEntry* with_id(const std::vector<DavEntry>& entries, std::string_view id) {
  const auto found = std::ranges::find(entries, id, item_id);
  return found == entries.end() ? nullptr : &*found;
}

/// Gives the `rel` at which the item then stands. That is another than its former one when a newer
/// item has taken its place, so only the file id tells which of the two came from the bin.
EngineResult<std::string> take_out_of_trash(DavClient& cloud, const Folder& folder,
                                            const DavEntry& item, std::string_view former) {
  const std::string parent = join_rel(folder.remote_path, remote_parent(former));
  // Passes delete folders through another client, so what this one remembers may be stale.
  cloud.forget_dir("");
  TRY(cloud.ensure_dir(parent));
  TRY(cloud.restore_trash_item(item));

  const RemoteTree siblings = TRY(cloud.list_children(parent)).value_or(RemoteTree());
  for (const auto& [name, entry] : siblings) {
    if (!item.fileid.empty() && entry.fileid == item.fileid) {
      return join_rel(remote_parent(former), name);
    }
  }
  return fail(not_on_server(former));
}

}  // namespace

EngineResult<RestoreReport> Engine::restore(const Folder& folder, std::string_view rel,
                                            const Destination& dest, const std::stop_token& stop,
                                            const RestoreObserver& observer) {
  clear_unfinished_downloads(*this);
  Restorer restorer(*this, folder, rel, dest, observer);
  TRY(restorer.check_name());
  // A lookup that fails says nothing of whether the item is still there to come back.
  TRY(restorer.begin());
  const auto item = TRY(look_up_remote(cloud, folder, rel));
  if (!item) {
    TRY(restorer.nothing_to_bring());
    return fail(not_on_server(rel));
  }
  return restorer.restore_item(*item, stop);
}

EngineResult<platform::Path> Engine::restore_version(const Folder& folder, std::string_view rel,
                                                     std::string_view version,
                                                     const Destination& dest,
                                                     const std::stop_token& stop) {
  clear_unfinished_downloads(*this);
  Restorer restorer(*this, folder, rel, dest);
  TRY(restorer.check_name());
  const auto entries = TRY(list_file_versions(cloud, folder, rel));
  const DavEntry* wanted = with_id(entries, version);
  if (wanted == nullptr) return fail(EngineError::Other{"version introuvable"});
  return restorer.restore_version(*wanted, stop);
}

EngineResult<RestoreReport> Engine::undelete(const Folder& folder, std::string_view item,
                                             const Destination& dest, const std::stop_token& stop,
                                             const RestoreObserver& observer) {
  const auto entries = TRY(cloud.list_trash());
  const DavEntry* wanted = with_id(entries, item);
  const auto former = wanted != nullptr ? former_rel(folder, *wanted) : std::nullopt;
  if (!former) return fail(not_in_trash());

  TRY(Restorer(*this, folder, *former, dest).check_name());
  const std::string rel = TRY(take_out_of_trash(cloud, folder, *wanted, *former));
  auto restored = restore(folder, rel, dest, stop, observer);
  // Copied elsewhere, the item goes back to the bin: the folder's copy stays as the user left it.
  if (!dest) return restored;
  auto back = cloud.delete_item(join_rel(folder.remote_path, rel));
  if (!back && restored) {
    return fail(EngineError::Other{
        fmt::format("« {} » a été restauré, mais n'a pas pu retourner dans la corbeille de "
                    "Nimbrale : {}",
                    rel, back.error().user_message())});
  }
  return restored;
}

}  // namespace nimbrale

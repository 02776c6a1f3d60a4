/*
 * Answers the queries for a folder's remote children, a file's versions and the folder's deleted
 * items. Each one asks the server anew, returns the first error, and copies the entries into plain
 * records that outlive the reply.
 */
#include <algorithm>

#include "base/src/unicode.h"
#include "engine/src/engine.h"
#include "engine/src/paths.h"
#include "engine/src/restore/lookup.h"

namespace nimbrale {

EngineResult<std::vector<RemoteItem>> Engine::list_remote(const Folder& folder,
                                                          std::string_view rel) {
  TRY(check_rel(rel));
  // A folder that the server does not have gives an empty list; a failed request is returned as an
  // error.
  const RemoteTree children =
      TRY(cloud.list_children(join_rel(folder.remote_path, rel))).value_or(RemoteTree());

  std::vector<RemoteItem> items;
  for (const auto& [name, entry] : children) {
    items.push_back({join_rel(rel, name), entry.is_dir, entry.size, entry.mtime});
  }
  // False sorts before true, so folders come first; names that differ only in case keep the tree's
  // order.
  std::ranges::stable_sort(items, {}, [](const RemoteItem& item) {
    return std::pair(!item.is_dir, to_lower(rel_name(item.rel)));
  });
  return items;
}

EngineResult<std::vector<VersionItem>> Engine::versions(const Folder& folder,
                                                        std::string_view rel) {
  const auto entries = TRY(list_file_versions(cloud, folder, rel));
  std::vector<VersionItem> items;
  items.reserve(entries.size());
  for (const DavEntry& entry : entries) {
    items.push_back({std::string(item_id(entry)), entry.size, entry.mtime});
  }
  return items;
}

EngineResult<std::vector<TrashItem>> Engine::trash(const Folder& folder) {
  const auto entries = TRY(cloud.list_trash());
  std::vector<TrashItem> items;
  for (const DavEntry& entry : entries) {
    // The bin is listed whole, so items from outside this folder are dropped here.
    if (auto rel = former_rel(folder, entry)) {
      items.push_back({std::string(item_id(entry)), std::move(*rel), entry.is_dir, entry.size,
                       entry.trash_deleted_at});
    }
  }
  std::ranges::stable_sort(items, std::greater(), &TrashItem::deleted_at);
  return items;
}

}  // namespace nimbrale

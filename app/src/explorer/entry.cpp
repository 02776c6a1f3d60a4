/*
 * Keeps a folder of shortcuts in step with the list of protected folders and has the navigation
 * pane point to it. A sync settles the names first, clears out stale shortcuts, writes the current
 * ones and registers the pane last, when its target exists. Removal starts with the pane, so that
 * it does not point to a folder that is already gone.
 */
#include "app/src/explorer/entry.h"

#include <algorithm>

#include "app/src/explorer/nav_pane.h"
#include "app/src/explorer/shortcut_names.h"
#include "platform/src/system/file_system.h"

namespace nimbrale {
namespace {

using platform::Path;
using platform::SystemResult;

Path shortcut_folder(const Path& data_dir) { return data_dir / "Dossiers protégés"; }

SystemResult<void> delete_shortcuts_except(const Path& folder,
                                           const std::vector<std::string>& wanted) {
  // Collected first and deleted afterwards, so the directory does not change while it is being
  // listed.
  std::vector<Path> stale;
  TRY(platform::list_directory(folder, [&](std::string_view name, const auto& info) {
    // The comparison minds case: with "Photos.lnk" wanted, an existing "photos.lnk" is deleted and
    // then written anew.
    if (info && is_shortcut_name(name) && std::ranges::count(wanted, name) == 0) {
      stale.push_back(folder / name);
    }
  }));
  // A shortcut that cannot be deleted does not stop the sync; a folder that cannot be listed does.
  for (const Path& shortcut : stale) (void)platform::remove_file(shortcut);
  return {};
}

SystemResult<void> write_shortcuts(platform::Explorer& explorer, const Path& folder,
                                   const std::vector<ExplorerItem>& items) {
  std::vector<std::string> names;
  names.reserve(items.size());
  // The names given so far are the taken ones: two folders called "Photos" become "Photos.lnk" and
  // "Photos (2).lnk". names[i] belongs to items[i], which the loop below relies on.
  for (const ExplorerItem& item : items) names.push_back(shortcut_name(item.name, names));

  TRY(platform::create_directories(folder));
  TRY(delete_shortcuts_except(folder, names));
  for (std::size_t i = 0; i < items.size(); ++i) {
    TRY(explorer.create_shortcut(items[i].local_path, folder / names[i],
                                 "Dossier protégé par Nimbrale"));
  }
  return {};
}

}  // namespace

TextResult<void> sync_explorer_entry(platform::Explorer& explorer, const Path& data_dir,
                                     const std::vector<ExplorerItem>& items) {
  const Path folder = shortcut_folder(data_dir);
  TRY(write_shortcuts(explorer, folder, items).map_error(&platform::SystemError::text));
  return register_nav_pane(explorer, folder);
}

void remove_explorer_entry(platform::Explorer& explorer, const Path& data_dir) {
  const Path folder = shortcut_folder(data_dir);
  unregister_nav_pane(explorer);
  (void)delete_shortcuts_except(folder, {});
  (void)platform::remove_empty_directory(folder);
}

}  // namespace nimbrale

/*
 * Moves nodes between a user's file tree and the bin. take detaches a node and files it under its
 * name and deletion time; restore attaches the same node again, with its id and versions intact.
 * Both check the place first, because FileTree leaves that to its callers.
 */
#include "devserver/src/store/trash_bin.h"

#include <fmt/core.h>

#include <algorithm>

#include "devserver/src/store/remote_path.h"

namespace nimbrale::devserver {
namespace {

std::string bin_name(std::string_view name, std::int64_t deleted_at) {
  return fmt::format("{}.d{}", name, deleted_at);
}

std::string free_place(const FileTree& files, const std::string& location) {
  const std::string_view name = name_of(location);
  // Without a dot, rfind gives npos and min turns it into the length, so the suffix goes at the
  // end.
  const std::size_t dot = std::min(name.rfind('.'), name.size());
  std::string place = location;
  // For a taken "a.txt" this tries "a (restored).txt", then "a (restored 2).txt", and so on.
  for (int attempt = 1; files.find(place) != nullptr; ++attempt) {
    const std::string number = attempt == 1 ? "" : fmt::format(" {}", attempt);
    place = child_of(parent_of(location), fmt::format("{} (restored{}){}", name.substr(0, dot),
                                                      number, name.substr(dot)));
  }
  return place;
}

}  // namespace

Outcome<void> TrashBin::take(FileTree& files, const std::string& path, std::int64_t now) {
  if (path.empty()) return refuse(403, "The root cannot be deleted");
  if (files.find(path) == nullptr) return not_found();

  // Namesakes deleted within one second are dated one second apart.
  const std::string name(name_of(path));
  std::int64_t& latest = latest_deletion_by_name_[name];
  // Three deletions of "a.txt" at second 100 are dated 100, 101 and 102; a fourth at 101 finds
  // that key taken and gets 103. No item of this name is dated after latest, so latest + 1 is
  // free.
  const std::int64_t deleted_at = items_.contains(bin_name(name, now)) ? latest + 1 : now;
  latest = std::max(latest, deleted_at);
  items_.emplace(bin_name(name, deleted_at), Item{path, deleted_at, files.detach(path)});
  return {};
}

Outcome<void> TrashBin::restore(FileTree& files, std::string_view name) {
  const auto found = items_.find(name);
  if (found == items_.end()) return not_found();
  Item& item = found->second;
  // attach needs an existing parent folder. On refusal the item stays in the bin.
  if (!files.has_parent_folder(item.location)) return refuse(409, "The former folder is gone");
  files.attach(free_place(files, item.location), std::move(item.node));
  // Erased last, since item refers to this entry until the node has been moved out.
  items_.erase(found);
  return {};
}

}  // namespace nimbrale::devserver

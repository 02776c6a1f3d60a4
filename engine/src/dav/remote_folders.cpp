#include "engine/src/dav/remote_folders.h"

#include <utility>

#include "base/src/text.h"

namespace nimbrale::dav {

EngineResult<void> RemoteFolders::ensure_dir(std::string_view rel) {
  return ensure_dir(rel, false);
}

EngineResult<void> RemoteFolders::ensure_dir(std::string_view rel, bool remade) {
  rel = trim(rel, "/");
  if (rel.empty() || known_dirs_.access()->contains(rel)) return {};
  TRY(ensure_dir(remote_parent(rel), remade));
  TRY(create_dir(rel, remade));
  known_dirs_.access()->emplace(rel);
  return {};
}

EngineResult<void> RemoteFolders::remake_path(std::string_view rel) {
  forget_path(rel);
  return ensure_dir(rel, true);
}

RelSet RemoteFolders::take_remade() { return std::exchange(*remade_.access(), {}); }

void RemoteFolders::note_remade(std::string_view rel) {
  const std::string folder(trim(rel, "/"));
  // Made from the top down, so that the first of a branch is its highest.
  if (const auto remade = remade_.access(); !rel_is_within_any(folder, *remade)) {
    remade->insert(folder);
  }
  forget_dir(folder);
}

void RemoteFolders::forget_dir(std::string_view rel) {
  const std::string folder(trim(rel, "/"));
  const auto known = known_dirs_.access();
  if (folder.empty()) {
    known->clear();
    return;
  }
  // Every deleted file comes through here, so the set is searched rather than gone over.
  known->erase(folder);
  auto below = known->lower_bound(folder + '/');
  while (below != known->end() && rel_is_within(*below, folder)) below = known->erase(below);
}

void RemoteFolders::forget_path(std::string_view rel) {
  forget_dir(rel);
  const auto known = known_dirs_.access();
  for (std::string_view above = remote_parent(trim(rel, "/")); !above.empty();
       above = remote_parent(above)) {
    if (const auto found = known->find(above); found != known->end()) known->erase(found);
  }
}

EngineResult<void> RemoteFolders::delete_item(std::string_view rel) {
  TRY(send("DELETE", rel, {204, 404}));
  forget_dir(rel);
  return {};
}

EngineResult<void> RemoteFolders::create_dir(std::string_view rel, bool remade) {
  const std::string_view parent = remote_parent(rel);
  // 405 means that the folder is there already, 409 that its parent has gone.
  if (!parent.empty()) {
    const int status = TRY(send("MKCOL", rel, {201, 405, 409}))->status();
    if (status == 201 && remade) note_remade(rel);
    if (status != 409) return {};
    // The parent was known to be there: it has gone since, and all below it with it.
    TRY(create_dir(parent, true));
  }
  const int status = TRY(send("MKCOL", rel, {201, 405}))->status();
  if (status == 201 && remade) note_remade(rel);
  return {};
}

EngineResult<Response> RemoteFolders::send(std::string method, std::string_view rel,
                                           std::vector<int> success) const {
  return requester_.send_with_retry({.method = std::move(method),
                                     .url = requester_.addresses().file(rel),
                                     .label = std::string(rel),
                                     .success = std::move(success)});
}

}  // namespace nimbrale::dav

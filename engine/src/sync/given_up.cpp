/*
 * Works through the items given up in a folder's restores: adds to the index what the server holds
 * of them, then takes each one off the given-up list. A file that the index knows needs no
 * listing; the others are looked up on the server through their parent, or as a whole tree. Each
 * path ends in `record`, which does the writing.
 */
#include "engine/src/sync/given_up.h"

#include <map>
#include <vector>

namespace nimbrale {
namespace {

Entry as_sent(const DavEntry& remote) {
  Entry entry;
  entry.is_dir = remote.is_dir;
  if (remote.is_dir) return entry;
  entry.size = static_cast<std::int64_t>(remote.size);
  // The server's time is in seconds and the entry's in nanoseconds: 5 becomes 5,000,000,000.
  entry.mtime_ns = remote.mtime * 1'000'000'000;
  entry.sha256 = parse_sha256_checksum(remote);
  entry.fileid = remote.fileid;
  return entry;
}

class GivenUp {
 public:
  explicit GivenUp(const PassContext& pass) : pass_(pass), index_(pass.engine.index) {}

  EngineResult<void> run() {
    const RelSet items = TRY(index_.given_up_items(pass_.folder.id));
    if (items.empty()) return {};
    entries_ = TRY(index_.entries(pass_.folder.id));
    // A file that the index holds is weighed as it is. Of the others, the server is asked for what
    // stands at each name, one listing for all the names of a folder.
    std::map<std::string, std::vector<std::string>> by_parent;
    for (const std::string& rel : items) {
      const auto known = entries_.find(rel);
      // A directory does not take this shortcut, even when recorded: the server may hold files
      // below it that the index lacks.
      if (known != entries_.end() && !known->second.is_dir) {
        TRY(record(rel, {}));
      } else if (rel.empty()) {
        // The protected folder itself has no parent to be listed in, so its whole tree is read.
        TRY(take_tree(rel));
      } else {
        by_parent[std::string(remote_parent(rel))].push_back(rel);
      }
    }
    for (const auto& [parent, names] : by_parent) TRY(take_children(parent, names));
    return {};
  }

 private:
  EngineResult<void> take_children(const std::string& parent,
                                   const std::vector<std::string>& names) {
    TRY(pass_.checkpoint());
    // No listing counts as an empty one: the names are then dropped with nothing recorded.
    const auto children =
        TRY(pass_.engine.cloud.list_children(pass_.remote_path(parent))).value_or(RemoteTree());
    for (const std::string& rel : names) {
      const auto found = children.find(rel_name(rel));
      if (found == children.end()) {
        TRY(record(rel, {}));
      } else if (found->second.is_dir) {
        TRY(take_tree(rel, &found->second));
      } else {
        TRY(record(rel, {{rel, found->second}}));
      }
    }
    return {};
  }

  EngineResult<void> take_tree(const std::string& rel, const DavEntry* self = nullptr) {
    TRY(pass_.checkpoint());
    const auto tree = TRY(pass_.engine.cloud.list_remote_tree(pass_.remote_path(rel), pass_.stop))
                          .value_or(RemoteTree());
    RemoteTree found;
    // The tree's keys are relative to `rel`, so the directory's own entry is added apart;
    // "b/c.txt" below "a" becomes "a/b/c.txt".
    if (self != nullptr) found.emplace(rel, *self);
    for (const auto& [sub, remote] : tree) found.emplace(join_rel(rel, sub), remote);
    return record(rel, found);
  }

  // In one write with the end of the item, so that a pass cut short does it again.
  EngineResult<void> record(const std::string& item, const RemoteTree& found) {
    return index_.write_under(pass_.folder, [&]() -> EngineResult<void> {
      for (const auto& [rel, remote] : found) {
        // A row that was there when `run` read the entries keeps its own values.
        if (!entries_.contains(rel)) TRY(index_.put_entry(pass_.folder.id, rel, as_sent(remote)));
      }
      return index_.drop_given_up(pass_.folder.id, item);
    });
  }

  const PassContext& pass_;
  Index& index_;
  std::map<std::string, Entry> entries_;
};

}  // namespace

EngineResult<void> take_in_given_up(const PassContext& pass) { return GivenUp(pass).run(); }

}  // namespace nimbrale

/*
 * Merges two sorted sequences, the scan's items and the index's entries, in one walk.
 * `find_changes` hands each entry to `meet`, which lists as new the scanned items that sort before
 * it, then compares the entry with its match or treats it as gone. `finish` takes the rest of the
 * scan as new and settles what depends on whole directories. Both sides must come in the same
 * order, and the scan must outlive the result, which points into it.
 */
#include "engine/src/sync/changes.h"

#include <map>
#include <optional>
#include <utility>

namespace nimbrale {
namespace {

class Comparison {
 public:
  Comparison(const LocalScan& scan, const RelSet& held, const Unrestored& unrestored)
      : scan_(scan), held_(held), unrestored_(unrestored), next_(scan.entries.begin()) {}

  /// To be called in `rel` order.
  void meet(std::string_view rel, const Entry& entry) {
    changes_.index_is_empty = false;
    if (!entry.is_dir) ++changes_.indexed_files;

    // One comparison of the two paths for each entry, which has most of its bytes in common.
    int order = 1;
    // With `a` and `c` on the disk and `b` and `c` in the index, meeting `b` lists `a` as new and
    // stops at `c`, so `b` is absent; meeting `c` then finds the match.
    while (next_ != scan_.entries.end() && (order = next_->rel.compare(rel)) < 0) {
      add_new(*next_++);
    }
    const bool on_disk =
        next_ != scan_.entries.end() && order == 0 && next_->state.is_dir == entry.is_dir;
    for (const std::string_view item : unrestored_.items_holding(rel)) {
      const auto [found, is_new] = back_.try_emplace(std::string(item), on_disk);
      // One entry that is absent or of another type settles it for the whole item, whatever comes
      // after.
      if (!is_new) found->second = found->second && on_disk;
    }
    if (next_ != scan_.entries.end() && order == 0) {
      compare(*next_++, entry);
    } else if (!scan_.keeps(rel)) {
      // Absence from the scan is not enough: an entry that the scan keeps is not deleted.
      add_deletion(rel, entry);
    } else if (!entry.is_dir && !scan_.kept.contains(rel)) {
      changes_.has_unseen_files = true;
    }
  }

  Changes finish() && {
    while (next_ != scan_.entries.end()) add_new(*next_++);
    for (const auto& [rel, item] : lost_) {
      if (!item.confirmed) continue;
      changes_.confirmed.emplace_hint(changes_.confirmed.end(), rel);
      changes_.confirmed_files += item.files;
    }
    for (const auto& [item, whole] : back_) {
      if (whole) changes_.unrestored_back.emplace_hint(changes_.unrestored_back.end(), item);
    }
    return std::move(changes_);
  }

 private:
  void compare(const ScannedItem& item, const Entry& entry) {
    if (item.state.is_dir != entry.is_dir && unrestored_.protects(item.rel)) {
      changes_.awaiting_restore.emplace_hint(changes_.awaiting_restore.end(), item.rel);
      if (!entry.is_dir) ++changes_.unrestored_files;
    } else if (item.state.is_dir != entry.is_dir) {
      // When the entry is a directory, this also notes it as missing, so that its entries, met
      // later, are counted under it.
      add_missing(item.rel, entry, changes_.replaced);
      add_new(item);
    } else if (entry.is_dir) {
      return;
    } else if (std::cmp_equal(item.state.size, entry.size) &&
               item.state.mtime_ns == entry.mtime_ns) {
      // Size and modification time decide, and no content is read. A file that was merely touched
      // goes to `files` with its entry, and the sender's hash finds the content unchanged.
      ++changes_.unchanged_files;
    } else {
      changes_.files.push_back({&item, std::make_unique<Entry>(entry)});
    }
  }

  // A directory that holds what a restore has yet to bring back stays, and what else went from it
  // is deleted item by item.
  void add_deletion(std::string_view rel, const Entry& entry) {
    // Below a directory already listed as missing, protection is no longer asked about: the entry
    // goes with that directory.
    if (missing_dir_above(rel) || !unrestored_.protects(rel)) {
      add_missing(rel, entry, changes_.deletions);
    } else if (!entry.is_dir) {
      ++changes_.unrestored_files;
    }
  }

  void add_new(const ScannedItem& item) {
    if (item.state.is_dir) {
      changes_.new_dirs.push_back(&item);
    } else {
      changes_.files.push_back({&item, nullptr});
    }
  }

  // If `docs` is gone with `docs/a` and `docs/b`, `list` gets `docs` alone, `missing` gets all
  // three, and `lost_` holds `docs` with two files. If `held` lacks `docs/b`, `docs` is not
  // confirmed. This needs a directory to be met before what it holds.
  void add_missing(std::string_view rel, const Entry& entry, RelSet& list) {
    if (!entry.is_dir) ++changes_.missing_files;
    changes_.missing.emplace_back(rel);
    const std::optional<std::string_view> above = missing_dir_above(rel);
    Lost& lost = lost_[std::string(above.value_or(rel))];
    lost.confirmed = lost.confirmed && held_.contains(rel);
    if (!entry.is_dir) ++lost.files;
    if (above) return;
    list.emplace_hint(list.end(), rel);
    if (entry.is_dir) missing_dirs_.emplace(rel);
  }

  // Tries the parents from the top: for `a/b/c`, first `a`, then `a/b`, never the path itself. The
  // result is a view into `rel`.
  [[nodiscard]] std::optional<std::string_view> missing_dir_above(std::string_view rel) const {
    for (std::size_t slash = rel.find('/'); slash != std::string_view::npos;
         slash = rel.find('/', slash + 1)) {
      if (missing_dirs_.contains(rel.substr(0, slash))) return rel.substr(0, slash);
    }
    return std::nullopt;
  }

  /// An item of `replaced` or `deletions`, with what is missing below it.
  struct Lost {
    bool confirmed = true;
    std::uint64_t files = 0;
  };

  const LocalScan& scan_;
  const RelSet& held_;
  const Unrestored& unrestored_;
  std::map<std::string, Lost, std::less<>> lost_;
  /// For each item of `unrestored_` that holds an entry: whether all that it holds is on the disk.
  std::map<std::string, bool, std::less<>> back_;
  std::deque<ScannedItem>::const_iterator next_;
  RelSet missing_dirs_;
  Changes changes_;
};

}  // namespace

EngineResult<Changes> find_changes(const LocalScan& scan, Index& index, FolderId folder,
                                   const RelSet& held, const Unrestored& unrestored) {
  Comparison comparison(scan, held, unrestored);
  TRY(index.for_each_entry(
      folder, [&](std::string_view rel, const Entry& entry) { comparison.meet(rel, entry); }));
  return std::move(comparison).finish();
}

}  // namespace nimbrale

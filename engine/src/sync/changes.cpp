#include "engine/src/sync/changes.h"

#include <utility>

namespace nimbrale {
namespace {

class Comparison {
 public:
  explicit Comparison(const LocalScan& scan) : scan_(scan), next_(scan.entries.begin()) {}

  /// To be called in `rel` order.
  void meet(std::string_view rel, const Entry& entry) {
    changes_.index_is_empty = false;
    if (!entry.is_dir) ++changes_.indexed_files;

    while (next_ != scan_.entries.end() && next_->rel < rel) add_new(*next_++);
    if (next_ != scan_.entries.end() && next_->rel == rel) {
      compare(*next_++, entry);
    } else if (!scan_.keeps(rel)) {
      add_missing(rel, entry, changes_.deletions);
    } else if (!entry.is_dir && !scan_.kept.contains(rel)) {
      changes_.has_unseen_files = true;
    }
  }

  Changes finish() && {
    while (next_ != scan_.entries.end()) add_new(*next_++);
    return std::move(changes_);
  }

 private:
  void compare(const ScannedItem& item, const Entry& entry) {
    if (item.state.is_dir != entry.is_dir) {
      add_missing(item.rel, entry, changes_.replaced);
      add_new(item);
    } else if (entry.is_dir) {
      return;
    } else if (std::cmp_equal(item.state.size, entry.size) &&
               item.state.mtime_ns == entry.mtime_ns) {
      ++changes_.unchanged_files;
    } else {
      changes_.files.push_back({&item, std::make_unique<Entry>(entry)});
    }
  }

  void add_new(const ScannedItem& item) {
    if (item.state.is_dir) {
      changes_.new_dirs.push_back(&item);
    } else {
      changes_.files.push_back({&item, nullptr});
    }
  }

  void add_missing(std::string_view rel, const Entry& entry, RelSet& list) {
    if (!entry.is_dir) ++changes_.missing_files;
    if (rel_is_within_any(rel, missing_dirs_)) return;
    list.emplace_hint(list.end(), rel);
    if (entry.is_dir) missing_dirs_.emplace(rel);
  }

  const LocalScan& scan_;
  std::deque<ScannedItem>::const_iterator next_;
  RelSet missing_dirs_;
  Changes changes_;
};

}  // namespace

EngineResult<Changes> find_changes(const LocalScan& scan, Index& index, FolderId folder) {
  Comparison comparison(scan);
  TRY(index.for_each_entry(
      folder, [&](std::string_view rel, const Entry& entry) { comparison.meet(rel, entry); }));
  return std::move(comparison).finish();
}

}  // namespace nimbrale

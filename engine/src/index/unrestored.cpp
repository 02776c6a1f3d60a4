#include "engine/src/index/index.h"

namespace nimbrale {
namespace {

// The whole folder is the empty `rel`, below which everything lies. Otherwise "0" is the byte
// after "/", so that what lies below `rel` is one range of the key.
constexpr const char* kFilesAtOrBelow = R"sql(
SELECT COUNT(*) FROM entries WHERE folder_id=?1 AND is_dir=0
  AND (?2 = '' OR rel=?2 OR (rel >= ?2 || '/' AND rel < ?2 || '0'))
)sql";

bool has_item_below(const RelSet& items, const std::string& item) {
  if (item.empty()) return items.size() > 1;
  const std::string below = item + "/";
  const auto next = items.lower_bound(below);
  return next != items.end() && next->starts_with(below);
}

bool has_item_above(const RelSet& items, std::string_view item) {
  return !item.empty() && rel_is_within_any(remote_parent(item), items);
}

}  // namespace

EngineResult<void> Index::expect_restore(FolderId id, std::string_view item,
                                         const std::vector<std::string>& items) {
  for (const char* sql : {
           "DELETE FROM unrestored WHERE folder_id=?1 AND (?2 = '' OR rel=?2 OR "
           "(rel >= ?2 || '/' AND rel < ?2 || '0'))",
           "DELETE FROM given_up WHERE folder_id=?1 AND (?2 = '' OR rel=?2 OR "
           "(rel >= ?2 || '/' AND rel < ?2 || '0'))",
       }) {
    TRY(conn_.execute(sql, {id, item}));
  }
  for (const std::string& rel : items) {
    TRY(conn_.execute("INSERT OR IGNORE INTO unrestored(folder_id, rel) VALUES(?1, ?2)",
                      {id, rel}));
  }
  return conn_.execute("UPDATE folders SET unrestored_revision=unrestored_revision+1 WHERE id=?1",
                       {id});
}

EngineResult<void> Index::forget_unrestored(FolderId id, std::string_view rel) {
  return conn_.execute("DELETE FROM unrestored WHERE folder_id=?1 AND rel=?2", {id, rel});
}

EngineResult<bool> Index::give_up_unrestored(FolderId id, UnrestoredAnswer answer) {
  const auto folder = TRY(this->folder(id));
  if (!folder || folder->unrestored_revision != answer.revision) return false;
  if (TRY(unrestored_count(id)) > answer.count) return false;
  TRY(conn_.execute(
      "INSERT OR IGNORE INTO given_up(folder_id, rel) SELECT folder_id, rel FROM unrestored "
      "WHERE folder_id=?1",
      {id}));
  TRY(conn_.execute("DELETE FROM unrestored WHERE folder_id=?1", {id}));
  TRY(conn_.execute("UPDATE folders SET unrestored_revision=unrestored_revision+1 WHERE id=?1",
                    {id}));
  return true;
}

EngineResult<RelSet> Index::unrestored_items(FolderId id) {
  RelSet items;
  TRY(conn_.for_each_row("SELECT rel FROM unrestored WHERE folder_id=?1", {id},
                         [&](SqlRow& row) { items.emplace(row.text()); }));
  return items;
}

EngineResult<RelSet> Index::given_up_items(FolderId id) {
  RelSet items;
  TRY(conn_.for_each_row("SELECT rel FROM given_up WHERE folder_id=?1", {id},
                         [&](SqlRow& row) { items.emplace(row.text()); }));
  return items;
}

EngineResult<void> Index::drop_given_up(FolderId id, std::string_view rel) {
  return conn_.execute("DELETE FROM given_up WHERE folder_id=?1 AND rel=?2", {id, rel});
}

// Each file counts once, however many items hold it: an outermost item counts the files that the
// index holds in it, and an innermost one that holds none of them counts as one file, since the
// index knows nothing of what it was.
EngineResult<std::int64_t> Index::unrestored_count(FolderId id) {
  const RelSet items = TRY(unrestored_items(id));
  std::int64_t count = 0;
  for (const std::string& item : items) {
    const bool is_outermost = !has_item_above(items, item);
    const bool is_innermost = !has_item_below(items, item);
    if (!is_outermost && !is_innermost) continue;
    const std::int64_t files = TRY(conn_.integer(kFilesAtOrBelow, {id, item}));
    if (is_outermost) count += files;
    if (is_innermost && files == 0) ++count;
  }
  return count;
}

}  // namespace nimbrale

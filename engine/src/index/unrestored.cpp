#include "base/src/text.h"
#include "engine/src/index/index.h"

namespace nimbrale {

EngineResult<void> Index::expect_restore(FolderId id, std::string_view item,
                                         const std::vector<std::string>& items) {
  // The whole folder is the empty `rel`, below which everything lies.
  if (item.empty()) {
    TRY(conn_.execute("DELETE FROM unrestored WHERE folder_id=?1", {id}));
  } else {
    TRY(conn_.execute("DELETE FROM unrestored WHERE folder_id=?1 AND rel=?2", {id, item}));
    TRY(conn_.execute(
        "DELETE FROM unrestored WHERE folder_id=?1 AND rel >= ?2 || '/' AND rel < ?2 || '0'",
        {id, item}));
  }
  for (const std::string& rel : items) {
    TRY(conn_.execute("INSERT OR IGNORE INTO unrestored(folder_id, rel) VALUES(?1, ?2)",
                      {id, rel}));
  }
  return {};
}

EngineResult<void> Index::forget_unrestored(FolderId id, std::string_view rel) {
  return conn_.execute("DELETE FROM unrestored WHERE folder_id=?1 AND rel=?2", {id, rel});
}

EngineResult<void> Index::forget_all_unrestored(FolderId id) {
  return conn_.execute("DELETE FROM unrestored WHERE folder_id=?1", {id});
}

EngineResult<RelSet> Index::unrestored_items(FolderId id) {
  RelSet items;
  TRY(conn_.for_each_row("SELECT rel FROM unrestored WHERE folder_id=?1", {id},
                         [&](SqlRow& row) { items.emplace(row.text()); }));
  return items;
}

// A folder whose listing never came is as many files as the index knew in it: the user lost those.
// Each item's files are one range of the key, so that a long list stays cheap to count.
EngineResult<std::int64_t> Index::unrestored_count(FolderId id) {
  return conn_.integer(R"sql(
SELECT COALESCE(SUM(MAX(1, CASE WHEN u.rel = '' THEN (
  SELECT COUNT(*) FROM entries e WHERE e.folder_id = u.folder_id AND e.is_dir = 0
) ELSE (
  SELECT COUNT(*) FROM entries e
  WHERE e.folder_id = u.folder_id AND e.rel >= u.rel AND e.rel < u.rel || '0' AND e.is_dir = 0
    AND (e.rel = u.rel OR substr(e.rel, length(u.rel) + 1, 1) = '/')
) END)), 0)
FROM unrestored u WHERE u.folder_id = ?1
)sql",
                       {id});
}

// The rows come in `rel` order, so the first and the last bound all the others.
EngineResult<std::string> Index::unrestored_place(FolderId id) {
  std::optional<std::string> first;
  std::optional<std::string> last;
  TRY(conn_.for_each_row("SELECT MIN(rel), MAX(rel) FROM unrestored WHERE folder_id=?1", {id},
                         [&](SqlRow& row) {
                           first = row.optional_text();
                           last = row.optional_text();
                         }));
  if (!first || !last) return std::string();
  const std::vector<std::string_view> one = split(remote_parent(*first), "/");
  const std::vector<std::string_view> other = split(remote_parent(*last), "/");
  std::string place;
  for (std::size_t i = 0; i < one.size() && i < other.size() && one[i] == other[i]; ++i) {
    place = join_rel(place, one[i]);
  }
  return place;
}

}  // namespace nimbrale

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

EngineResult<std::int64_t> Index::unrestored_count(FolderId id) {
  return conn_.integer("SELECT COUNT(*) FROM unrestored WHERE folder_id=?1", {id});
}

}  // namespace nimbrale

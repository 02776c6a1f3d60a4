/*
 * Keeps a list of download targets in the index, from which a target stays readable until it is
 * forgotten.
 */
#include "engine/src/index/index.h"

namespace nimbrale {

EngineResult<void> Index::remember_download(const platform::Path& target) {
  return conn_.execute("INSERT OR IGNORE INTO unfinished_downloads(target) VALUES(?1)",
                       {target.display()});
}

EngineResult<void> Index::forget_download(const platform::Path& target) {
  // Forgetting a target that isn't listed deletes nothing and still succeeds.
  return conn_.execute("DELETE FROM unfinished_downloads WHERE target=?1", {target.display()});
}

EngineResult<std::vector<platform::Path>> Index::unfinished_downloads() {
  return conn_.rows<platform::Path>("SELECT target FROM unfinished_downloads", {}, [](SqlRow& row) {
    // Copied into a string because the row's text is gone at the next step.
    return platform::Path(std::string(row.text()));
  });
}

}  // namespace nimbrale

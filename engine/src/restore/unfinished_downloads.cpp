#include "engine/src/restore/unfinished_downloads.h"

#include <tuple>

#include "base/src/log.h"
#include "engine/src/temporary_name.h"
#include "platform/src/system/directory.h"

namespace nimbrale {
namespace {

using platform::Path;

constexpr log::Target kLog{"nimbrale_sync::restore"};

// Only the files that a download made for that very target are removed, and only through the
// folder opened at the recorded place. A folder that is a link now is the user's doing: it is left
// alone, and what the download left in the real folder stays there, where the scan leaves it out.
void remove_temporaries_of(const Path& target) {
  const auto parent = target.parent();
  if (!parent) return;
  auto folder = platform::Directory::open(*parent);
  if (!folder) {
    if (folder.error().kind != platform::SystemError::Kind::NotFound) {
      kLog.warn("restauration : {} laissé tel quel : {}", parent->display(), folder.error().text());
    }
    return;
  }
  const std::string_view name = target.file_name();
  std::vector<std::string> left;
  std::ignore = folder->list(
      [&](std::string_view child, const platform::SystemResult<platform::FileInfo>& info) {
        if (info && info->type == platform::FileType::File && is_temporary_name_for(child, name)) {
          left.emplace_back(child);
        }
      });
  for (const std::string& child : left) {
    if (folder->remove_file(child)) {
      kLog.info("restauration : {} retiré", (folder->path() / child).display());
    }
  }
}

}  // namespace

EngineResult<Downloaded> download_remembered(Engine& engine, const std::string& url,
                                             const DownloadTarget& target) {
  const Path path = target.path();
  TRY(engine.index.remember_download(path));
  auto downloaded = engine.cloud.download(url, target);
  // A failure here leaves the record to the next restore, which finds nothing to remove.
  std::ignore = engine.index.forget_download(path);
  return downloaded;
}

void clear_unfinished_downloads(Engine& engine) {
  const auto targets = engine.index.unfinished_downloads();
  if (!targets) return;
  for (const Path& target : *targets) {
    remove_temporaries_of(target);
    std::ignore = engine.index.forget_download(target);
  }
}

}  // namespace nimbrale

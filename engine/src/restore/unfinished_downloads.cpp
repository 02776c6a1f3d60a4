#include "engine/src/restore/unfinished_downloads.h"

#include <tuple>

#include "base/src/log.h"
#include "engine/src/temporary_name.h"
#include "platform/src/system/file_system.h"

namespace nimbrale {
namespace {

using platform::Path;

constexpr log::Target kLog{"nimbrale_sync::restore"};

void remove_temporaries_of(const Path& target) {
  const Path folder = target.parent().value_or(target);
  const std::string_view name = target.file_name();
  std::vector<Path> left;
  std::ignore = platform::list_directory(
      folder, [&](std::string_view child, const platform::SystemResult<platform::FileInfo>& info) {
        if (info && info->type == platform::FileType::File && is_temporary_name_for(child, name)) {
          left.push_back(folder / child);
        }
      });
  for (const Path& path : left) {
    if (platform::remove_file(path)) kLog.info("restauration : {} retiré", path.display());
  }
}

}  // namespace

EngineResult<Downloaded> download_remembered(Engine& engine, const std::string& url,
                                             const DownloadTarget& target) {
  TRY(engine.index.remember_download(target.path));
  auto downloaded = engine.cloud.download(url, target);
  // A failure here leaves the record to the next restore, which finds nothing to remove.
  std::ignore = engine.index.forget_download(target.path);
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

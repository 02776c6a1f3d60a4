#include "engine/src/restore/targets.h"

#include "base/src/text.h"
#include "base/src/unicode.h"
#include "engine/src/paths.h"
#include "platform/src/system/file_system.h"

namespace nimbrale {
namespace {

bool is_link(const platform::Path& path) {
  const auto info = platform::link_info(path);
  return info && info->type == platform::FileType::Link;
}

}  // namespace

RestoreTargets::RestoreTargets(const Folder& folder, std::string_view rel, const Destination& dest)
    : root_(dest.value_or(folder.local_path)), item_(dest ? last_segment(rel) : rel) {}

EngineResult<platform::Path> RestoreTargets::restore_target_path(std::string_view sub) {
  const std::string rel = normalize_nfc(join_rel(item_, sub));
  TRY(local_path_of(root_, rel));

  platform::Path path = root_;
  for (const std::string_view name : split(rel, "/")) {
    if (path != root_ && is_link(path)) return fail(unsupported_name(rel));
    path = child_on_disk(path, name);
  }
  return path;
}

platform::Path RestoreTargets::child_on_disk(const platform::Path& directory,
                                             std::string_view name) {
  const Spellings& spellings = other_spellings_in(directory);
  const auto other = spellings.find(name);
  if (other == spellings.end() || platform::link_info(directory / name)) return directory / name;
  return directory / other->second;
}

// Each directory is listed once. Of several spellings the first in byte order wins, as in the scan.
const RestoreTargets::Spellings& RestoreTargets::other_spellings_in(
    const platform::Path& directory) {
  const auto [slot, is_new] = listed_.try_emplace(directory.bytes());
  Spellings& spellings = slot->second;
  if (!is_new) return spellings;

  platform::list_directory(directory, [&](std::string_view name, const auto& /*info*/) {
    std::string normal = normalize_nfc(name);
    if (normal == name || !is_valid_utf8(name)) return;
    std::string& best = spellings[std::move(normal)];
    if (best.empty() || name < best) best = name;
  });
  return spellings;
}

}  // namespace nimbrale

#include "engine/src/restore/restorer.h"

#include <fmt/core.h>

#include "base/src/text.h"
#include "base/src/unicode.h"
#include "engine/src/paths.h"
#include "engine/src/restore/free_names.h"
#include "engine/src/restore/lookup.h"
#include "engine/src/restore/unfinished_downloads.h"
#include "engine/src/scan/local_file.h"
#include "engine/src/sync/unrestored.h"
#include "platform/src/system/file_system.h"

namespace nimbrale {
namespace {

using platform::Path;

enum class Place { Free, Identical, Taken };

Place look_at(const Engine& engine, const Path& target, const DavEntry& entry) {
  const auto info = engine.describe_item(target);
  if (!info) {
    return info.error().kind == platform::SystemError::Kind::NotFound ? Place::Free : Place::Taken;
  }
  const auto expected = parse_sha256_checksum(entry);
  // Reading an online-only file to compare it would have its provider download it.
  if (!expected || info->type != platform::FileType::File || info->cloud_only) return Place::Taken;
  const auto content = hash_file(target);
  return content && content->sha256 == *expected ? Place::Identical : Place::Taken;
}

EngineError damaged(std::string_view rel) {
  return EngineError::Other{
      fmt::format("« {} » n'a pas été restauré : la copie reçue de Nimbrale, deux fois, ne "
                  "correspond pas à son empreinte",
                  rel)};
}

// Checked before the copy takes any name: a false one must never stand for the file.
EngineResult<Downloaded> download(Engine& engine, std::string_view rel, const DavEntry& entry,
                                  const Path& path, FreeNames& other_names,
                                  const std::stop_token& stop) {
  DownloadTarget target{.path = path,
                        .mtime = entry.mtime,
                        .next_name = [&] { return other_names.unique_restore_path(); },
                        .size = entry.size,
                        .stop = stop};
  if (auto expected = parse_sha256_checksum(entry)) {
    target.prove = [rel, &stop,
                    expected = std::move(*expected)](const Path& copy) -> EngineResult<void> {
      const FileHash content = TRY(hash_file(copy, stop));
      if (content.sha256 != expected) return fail(damaged(rel));
      return {};
    };
  }
  return download_remembered(engine, engine.cloud.href_url(entry.href), target);
}

bool is_missing_or_empty(const Path& directory) {
  bool found = false;
  platform::list_directory(directory, [&](std::string_view, const auto&) { found = true; });
  return !found;
}

// As the scan would name it, whatever way the request spelled it.
std::string canonical_rel(std::string_view rel) {
  std::string canonical;
  for (const std::string_view segment : split(rel, "/")) canonical = join_rel(canonical, segment);
  return normalize_nfc(canonical);
}

}  // namespace

Restorer::Restorer(Engine& engine, const Folder& folder, std::string_view rel,
                   const Destination& dest, RestoreObserver observer)
    : engine_(engine),
      folder_(folder),
      rel_(canonical_rel(rel)),
      in_place_(!dest),
      targets_(folder, rel_, dest),
      observer_(std::move(observer)) {}

EngineResult<void> Restorer::check_name() {
  TRY(check_rel(rel_));
  TRY(targets_.restore_target_path(""));
  return {};
}

EngineResult<void> Restorer::begin() { return expect({rel_}); }

EngineResult<void> Restorer::nothing_to_bring() { return expect({}); }

EngineResult<RestoreReport> Restorer::restore_item(const DavEntry& item,
                                                   const std::stop_token& stop) {
  stop_ = stop;
  TRY(hold_deletions_of_lost_folder());
  if (!item.is_dir) expected_ = 1;
  TRY(item.is_dir ? restore_tree(item, stop) : restore_entry("", item));
  report_progress("");
  return std::move(report_);
}

EngineResult<Path> Restorer::restore_version(const DavEntry& version, const std::stop_token& stop) {
  stop_ = stop;
  TRY(hold_deletions_of_lost_folder());
  FreeNames names(TRY(targets_.restore_target_path("")),
                  "version du " + restore_date_text(version.mtime));
  return TRY(download(engine_, rel_, version, names.unique_restore_path(), names, stop_)).path;
}

// No pass deletes unasked while the folder is missing or empty. The first file written into it
// ends that, and the next pass would take all that is not back yet for deleted. A restore of the
// whole folder needs no such hold: all of it is expected back.
EngineResult<void> Restorer::hold_deletions_of_lost_folder() {
  if (!in_place_ || rel_.empty() || !is_missing_or_empty(folder_.local_path)) return {};
  Index& index = engine_.index;
  return index.write_under(folder_, [&]() -> EngineResult<void> {
    const FolderStats indexed = TRY(index.stats(folder_.id));
    return index.hold_deletions(folder_.id, indexed.files);
  });
}

// In place, the files to come back are recorded in the index, so that a stop or a crash of the
// service cannot leave them to be taken for deleted. Asking the user whether they were deleted on
// purpose would then be asking about files that are on their way back.
EngineResult<void> Restorer::expect(const std::vector<std::string>& files) {
  if (!in_place_) return {};
  Index& index = engine_.index;
  return index.write_under(folder_, [&]() -> EngineResult<void> {
    TRY(index.expect_restore(folder_.id, rel_, files));
    const Unrestored awaited(TRY(index.unrestored_items(folder_.id)));
    return index.withdraw_held(folder_.id, [&](std::string_view rel) {
      return rel_is_within(rel, rel_) || awaited.protects(rel);
    });
  });
}

EngineResult<void> Restorer::came_back(const std::string& rel) {
  ++handled_;
  if (!in_place_) return {};
  Index& index = engine_.index;
  return index.write_under(folder_, [&] { return index.forget_unrestored(folder_.id, rel); });
}

void Restorer::report_progress(std::string_view rel) const {
  if (observer_) observer_({std::string(rel), handled_, expected_, report_.identical});
}

EngineResult<void> Restorer::restore_tree(const DavEntry& root, const std::stop_token& stop) {
  const auto walk = TRY(engine_.cloud.walk_remote_tree(join_rel(folder_.remote_path, rel_), stop));
  if (!walk) {
    TRY(expect({}));
    return fail(not_on_server(rel_));
  }

  // A folder that went meanwhile did not come back: an empty one on the disk would say it did.
  const RelSet vanished(walk->vanished.begin(), walk->vanished.end());
  // A file that is still at its place is not one that the user lost: were the restore cut, it
  // would not be owed.
  std::vector<std::string> lost;
  for (const auto& [sub, entry] : walk->tree) {
    if (entry.is_dir || rel_is_within_any(sub, vanished)) continue;
    ++expected_;
    if (in_place_ && TRY(is_absent(sub))) lost.push_back(join_rel(rel_, sub));
  }
  TRY(expect(lost));
  TRY(restore_entry("", root));

  EngineResult<void> outcome;
  for (const auto& [sub, entry] : walk->tree) {
    if (rel_is_within_any(sub, vanished)) continue;
    auto restored = restore_entry(sub, entry);
    if (restored) continue;
    // An unsupported name or a damaged file concerns that item only: all that can come back does.
    if (!restored.error().is<EngineError::Other>()) return restored;
    if (outcome) outcome = std::move(restored);
  }
  if (!walk->vanished.empty()) {
    return fail(
        EngineError::Other{fmt::format("« {} » a disparu de Nimbrale pendant la restauration",
                                       join_rel(rel_, walk->vanished.front()))});
  }
  return outcome;
}

EngineResult<bool> Restorer::is_absent(std::string_view sub) {
  const auto info = engine_.describe_item(TRY(targets_.restore_target_path(sub)));
  return !info && info.error().kind == platform::SystemError::Kind::NotFound;
}

EngineResult<void> Restorer::restore_entry(std::string_view sub, const DavEntry& entry) {
  const Path target = TRY(targets_.restore_target_path(sub));
  if (entry.is_dir) return io_at(target, platform::create_directories(target));
  return restore_file(join_rel(rel_, sub), entry, target);
}

EngineResult<void> Restorer::restore_file(const std::string& rel, const DavEntry& entry,
                                          const Path& target) {
  report_progress(rel);
  const Place place = look_at(engine_, target, entry);
  if (place == Place::Identical) {
    ++report_.identical;
    return came_back(rel);
  }
  FreeNames names(target, "restauré " + restore_date_text(engine_.clock.now_unix_secs()));
  const Path first_choice = place == Place::Free ? target : names.unique_restore_path();
  const bool was_indexed = TRY(engine_.index.has_entry(folder_.id, rel));
  const Downloaded written = TRY(download(engine_, rel, entry, first_choice, names, stop_));
  ++report_.files;
  report_.bytes += written.bytes;

  if (written.path != target) {
    report_.renamed.emplace_back(target, written.path);
    // What stands at the file's place is the user's, and no pass takes that for deleted.
    TRY(came_back(rel));
  } else if (in_place_) {
    return record(rel, entry, target, was_indexed);
  } else {
    ++handled_;
  }
  return {};
}

// So that the next pass does not send back what has just come from the server. A copy with the
// server's checksum was proven against it before it took its name.
EngineResult<void> Restorer::record(const std::string& rel, const DavEntry& entry, const Path& path,
                                    bool was_indexed) {
  // The state comes first: an edit made while the file is hashed then shows as a change.
  const LocalEntry state = TRY(local_state(path));
  const std::optional<std::string> expected = parse_sha256_checksum(entry);
  Entry restored;
  restored.size = static_cast<std::int64_t>(state.size);
  restored.mtime_ns = state.mtime_ns;
  restored.sha256 = expected ? *expected : TRY(hash_file(path)).sha256;
  restored.fileid = entry.fileid;
  Index& index = engine_.index;
  ++handled_;
  TRY(index.write_under(folder_, [&]() -> EngineResult<void> {
    TRY(index.forget_unrestored(folder_.id, rel));
    // A pass has deleted the copy during the download: the file must be sent again after all.
    if (was_indexed && !TRY(index.has_entry(folder_.id, rel))) return {};
    return index.put_entry(folder_.id, rel, restored);
  }));
  return {};
}

}  // namespace nimbrale

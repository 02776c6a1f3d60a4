#include "engine/src/restore/restorer.h"

#include <fmt/core.h>

#include "base/src/text.h"
#include "base/src/unicode.h"
#include "engine/src/paths.h"
#include "engine/src/restore/free_names.h"
#include "engine/src/restore/lookup.h"
#include "engine/src/restore/unfinished_downloads.h"
#include "engine/src/scan/local_file.h"

namespace nimbrale {
namespace {

using platform::Path;
using Place = RestoreTargets::Place;

enum class Spot { Free, Identical, Taken };

// Read through the folder's handle, as everything else that the restore does.
EngineResult<FileHash> hash_in(const Place& place, const std::stop_token& stop = {}) {
  platform::File file = TRY(io_at(place.path, place.folder.open_file(place.name)));
  return hash_file(file, place.path, stop);
}

Spot look_at(const Engine& engine, const Place& target, const DavEntry& entry) {
  const auto info = engine.describe_item(target.folder, target.name);
  if (!info) {
    return info.error().kind == platform::SystemError::Kind::NotFound ? Spot::Free : Spot::Taken;
  }
  const auto expected = parse_sha256_checksum(entry);
  // Reading an online-only file to compare it would have its provider download it.
  if (!expected || info->type != platform::FileType::File || info->cloud_only) return Spot::Taken;
  const auto content = hash_in(target);
  return content && content->sha256 == *expected ? Spot::Identical : Spot::Taken;
}

// Checked before the copy takes any name: a false one must never stand for the file.
EngineResult<Downloaded> download(Engine& engine, std::string_view rel, const DavEntry& entry,
                                  const platform::Directory& folder, std::string name,
                                  FreeNames& other_names, const std::stop_token& stop) {
  DownloadTarget target{.folder = folder,
                        .name = std::move(name),
                        .mtime = entry.mtime,
                        .next_name = [&] { return other_names.unique_restore_name(); },
                        .size = entry.size,
                        .stop = stop};
  if (auto expected = parse_sha256_checksum(entry)) {
    target.prove = [rel, &stop, expected = std::move(*expected)](
                       platform::File& copy, const Path& shown) -> EngineResult<void> {
      const FileHash content = TRY(hash_file(copy, shown, stop));
      if (content.sha256 != expected) return fail(damaged_copy(rel));
      return {};
    };
  }
  return download_remembered(engine, engine.cloud.href_url(entry.href), target);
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
  return targets_.check_name();
}

EngineResult<void> Restorer::begin() { return expect({rel_}); }

EngineResult<void> Restorer::nothing_to_bring() { return expect({}); }

EngineResult<RestoreReport> Restorer::restore_item(const DavEntry& item,
                                                   const std::stop_token& stop) {
  stop_ = stop;
  TRY(targets_.open_root());
  TRY(hold_deletions_of_lost_folder());
  if (!item.is_dir) expected_ = 1;
  TRY(item.is_dir ? restore_tree(item, stop) : restore_entry("", item));
  report_progress("");
  return std::move(report_);
}

EngineResult<Path> Restorer::restore_version(const DavEntry& version, const std::stop_token& stop) {
  stop_ = stop;
  TRY(targets_.open_root());
  TRY(hold_deletions_of_lost_folder());
  const Place place = TRY(targets_.place_of(""));
  FreeNames names(place.folder, place.name, "version du " + restore_date_text(version.mtime));
  return TRY(download(engine_, rel_, version, place.folder, names.unique_restore_name(), names,
                      stop_))
      .path;
}

// No pass deletes unasked while the folder is missing or empty (a missing one has just been made).
// The first file written into it ends that, and the next pass would take all that is not back yet
// for deleted.
EngineResult<void> Restorer::hold_deletions_of_lost_folder() {
  if (!in_place_ || !targets_.root_is_empty()) return {};
  Index& index = engine_.index;
  return index.write_under(folder_, [&]() -> EngineResult<void> {
    const FolderStats indexed = TRY(index.stats(folder_.id));
    return index.hold_deletions(folder_.id, indexed.files);
  });
}

// In place, the files to come back are recorded in the index, so that a stop or a crash of the
// service cannot leave them to be taken for deleted.
EngineResult<void> Restorer::expect(const std::vector<std::string>& files) {
  if (!in_place_) return {};
  Index& index = engine_.index;
  return index.write_under(folder_, [&] { return index.expect_restore(folder_.id, rel_, files); });
}

EngineResult<void> Restorer::came_back(const std::string& rel) {
  ++handled_;
  if (!in_place_) return {};
  Index& index = engine_.index;
  return index.write_under(folder_, [&] { return index.forget_unrestored(folder_.id, rel); });
}

void Restorer::report_progress(std::string_view rel) const {
  if (observer_) observer_({std::string(rel), handled_, expected_});
}

EngineResult<void> Restorer::restore_tree(const DavEntry& root, const std::stop_token& stop) {
  const auto walk = TRY(engine_.cloud.walk_remote_tree(join_rel(folder_.remote_path, rel_), stop));
  if (!walk) {
    TRY(expect({}));
    return fail(not_on_server(rel_));
  }

  // A folder that went meanwhile did not come back: an empty one on the disk would say it did.
  const RelSet vanished(walk->vanished.begin(), walk->vanished.end());
  std::vector<std::string> files;
  for (const auto& [sub, entry] : walk->tree) {
    if (!entry.is_dir && !rel_is_within_any(sub, vanished)) files.push_back(join_rel(rel_, sub));
  }
  expected_ = files.size();
  TRY(expect(files));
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

EngineResult<void> Restorer::restore_entry(std::string_view sub, const DavEntry& entry) {
  if (entry.is_dir) return targets_.make_directory(sub);
  return restore_file(join_rel(rel_, sub), entry, TRY(targets_.place_of(sub)));
}

EngineResult<void> Restorer::restore_file(const std::string& rel, const DavEntry& entry,
                                          const Place& target) {
  report_progress(rel);
  const Spot spot = look_at(engine_, target, entry);
  if (spot == Spot::Identical) {
    ++report_.identical;
    return came_back(rel);
  }
  FreeNames names(target.folder, target.name,
                  "restauré " + restore_date_text(engine_.clock.now_unix_secs()));
  std::string first_choice = spot == Spot::Free ? target.name : names.unique_restore_name();
  const bool was_indexed = TRY(engine_.index.has_entry(folder_.id, rel));
  const Downloaded written =
      TRY(download(engine_, rel, entry, target.folder, std::move(first_choice), names, stop_));
  ++report_.files;
  report_.bytes += written.bytes;

  if (written.name != target.name) {
    report_.renamed.emplace_back(target.path, written.path);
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
EngineResult<void> Restorer::record(const std::string& rel, const DavEntry& entry,
                                    const Place& placed, bool was_indexed) {
  // The state comes first: an edit made while the file is hashed then shows as a change.
  const platform::FileInfo state = TRY(io_at(placed.path, placed.folder.child_info(placed.name)));
  const std::optional<std::string> expected = parse_sha256_checksum(entry);
  Entry restored;
  restored.size = static_cast<std::int64_t>(state.size);
  restored.mtime_ns = state.mtime_ns;
  restored.sha256 = expected ? *expected : TRY(hash_in(placed)).sha256;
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

/*
 * Turns a rel, a version or a trash entry into what the server knows it by, and makes the errors
 * that callers must tell apart. The lookups build on each other: list_file_versions needs the file
 * id from find_remote, which turns an empty answer of look_up_remote into an error. Two of the
 * errors are recognised later by their text alone, as both are of the kind Other.
 */
#include "engine/src/restore/lookup.h"

#include <fmt/core.h>

#include "base/src/text.h"
#include "base/src/unicode.h"
#include "engine/src/paths.h"

namespace nimbrale {

EngineError not_on_server(std::string_view rel) {
  return EngineError::Other{fmt::format("« {} » n'existe pas sur Nimbrale", rel)};
}

namespace {

constexpr std::string_view kDamagedTail =
    "reçue deux fois, elle ne correspond pas à son empreinte. Relancer la restauration n'y "
    "changera rien : restaurez-en une version précédente";

}  // namespace

EngineError damaged_copy(std::string_view rel) {
  return EngineError::Other{
      fmt::format("la copie de « {} » sur Nimbrale est endommagée : {}", rel, kDamagedTail)};
}

// The rel in the message varies, so only its fixed end is compared; kDamagedTail must stay the
// last thing that damaged_copy writes.
bool is_damaged_copy(const EngineError& error) {
  const auto* other = error.as<EngineError::Other>();
  return other != nullptr && other->text.ends_with(kDamagedTail);
}

EngineError not_in_trash() { return EngineError::Other{"élément introuvable dans la corbeille"}; }

bool is_not_in_trash(const EngineError& error) {
  const auto* other = error.as<EngineError::Other>();
  return other != nullptr && other->text == not_in_trash().as<EngineError::Other>()->text;
}

EngineResult<std::optional<DavEntry>> look_up_remote(DavClient& cloud, const Folder& folder,
                                                     std::string_view rel) {
  TRY(check_rel(rel));
  auto found = TRY(cloud.propfind(cloud.file_url(join_rel(folder.remote_path, rel)), Depth::Item));
  // Absence is a value here, so that callers can tell it from a lookup that failed.
  if (!found || found->empty()) return std::nullopt;
  return std::move(found->front());
}

EngineResult<DavEntry> find_remote(DavClient& cloud, const Folder& folder, std::string_view rel) {
  auto found = TRY(look_up_remote(cloud, folder, rel));
  if (!found) return fail(not_on_server(rel));
  return std::move(*found);
}

EngineResult<std::vector<DavEntry>> list_file_versions(DavClient& cloud, const Folder& folder,
                                                       std::string_view rel) {
  const DavEntry file = TRY(find_remote(cloud, folder, rel));
  auto versions = TRY(cloud.list_versions(file.fileid));
  // The server names each content, the current one included, by its modification time.
  const std::string current = std::to_string(file.mtime);
  // With an mtime of 1700000000, the version whose href ends in /1700000000 is dropped.
  std::erase_if(versions, [&](const DavEntry& version) { return item_id(version) == current; });
  return versions;
}

std::optional<std::string> former_rel(const Folder& folder, const DavEntry& item) {
  const std::string_view prefix = trim(folder.remote_path, "/");
  const std::string location = normalize_nfc(trim(item.trash_original_location, "/"));
  // With remote_path /Docs/, an item from Docs/a/b.txt gives a/b.txt; the folder Docs itself has
  // no place within itself and gives none.
  if (location == prefix || !rel_is_within(location, prefix)) return std::nullopt;
  return std::string(trim_start(std::string_view(location).substr(prefix.size()), "/"));
}

// The view points into item.href, so it must not outlive the item.
std::string_view item_id(const DavEntry& item) { return last_segment(item.href); }

}  // namespace nimbrale

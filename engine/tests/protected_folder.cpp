/*
 * Sets up the state that the sync and restore tests share: a disk, a test server, an index and an
 * engine on which "Docs" is protected. Tests change the disk or the server, run a pass, then
 * compare the two sides as snapshots of the same form.
 */
#include "engine/tests/protected_folder.h"

#include "base/src/unicode.h"
#include "engine/src/sync/sync_pass.h"
#include "engine/src/sync/verify_pass.h"

namespace nimbrale {

ProtectedFolder::ProtectedFolder() {
  disk.mkdir("Docs");
  id = must(engine.add_folder(disk.at("Docs"))).id;
}

Engine ProtectedFolder::open_engine() {
  const devserver::Access access = server.access();
  const Account account{access.url, access.login, access.app_password, access.user_id};
  return {must(DavClient::create(account, client_name("PC-01"), clock)),
          must(open_index(disk.at("state.db"), clock)), "PC-01", clock};
}

Folder ProtectedFolder::folder() { return must(engine.index.folder(id)).value(); }

std::vector<FileError> ProtectedFolder::file_errors() { return must(engine.index.file_errors(id)); }

void ProtectedFolder::write(const std::string& rel, std::string_view content) {
  // The time goes up before it is used, so the first write gets 1'600'000'001 and a rewrite of the
  // same length still has a new time.
  disk.write(local(rel), content, ++last_mtime_);
}

void ProtectedFolder::write_many(const std::string& prefix, int count) {
  for (int n = 0; n < count; ++n) write(prefix + std::to_string(n), "contenu");
}

PassContext ProtectedFolder::begin_pass() {
  // Emptied at each pass, so a later `requests()` leaves out what came before the last pass began.
  server.clear_requests();
  activities.clear();
  return {engine, folder(), stop.get_token(),
          [this](const Activity& activity) { activities.push_back(activity); }};
}

EngineResult<PassReport> ProtectedFolder::try_sync(std::optional<DeletionAnswer> confirmed) {
  return sync_pass(begin_pass(), confirmed);
}

EngineResult<VerifyReport> ProtectedFolder::try_verify(std::uint64_t budget) {
  return verify_pass(begin_pass(), budget);
}

TempDir::Snapshot ProtectedFolder::on_disk() const {
  TempDir::Snapshot normalized;
  // Two names that differ only in normal form fall together here; compare `disk.snapshot` itself
  // to tell them apart.
  for (const auto& [rel, content] : disk.snapshot("Docs")) normalized[normalize_nfc(rel)] = content;
  return normalized;
}

TempDir::Snapshot ProtectedFolder::on_server() const {
  TempDir::Snapshot items;
  for (const auto& [rel, content] : cloud.snapshot(kRemoteRoot)) {
    // An item without content is a folder: it gets a final "/" and an empty string.
    items[content ? rel : rel + "/"] = content.value_or("");
  }
  return items;
}

}  // namespace nimbrale

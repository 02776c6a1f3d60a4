#include "engine/src/sync/file_sender.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <tuple>

#include "base/src/text.h"
#include "engine/src/sync/file_failure.h"
#include "platform/src/system/random.h"

namespace nimbrale {
namespace {

bool remote_match(const DavEntry* remote, const UploadSource& source) {
  return remote != nullptr && !remote->is_dir && remote->size == source.size &&
         parse_sha256_checksum(*remote) == source.sha256;
}

std::string_view leading_digits(std::string_view text) {
  return text.substr(0, text.find_first_not_of("0123456789"));
}

// An upload's answer pads the id and adds the server's own mark; listings do neither.
std::optional<std::string> listed_fileid(const UploadResult& result) {
  const std::string_view id = trim_start(leading_digits(result.fileid), "0");
  return id.empty() ? std::nullopt : std::optional<std::string>(id);
}

// A random UUID: version 4, RFC 4122 variant.
std::string new_upload_id() {
  std::array<std::uint8_t, 16> uuid{};
  platform::fill_random(uuid);
  uuid[6] = static_cast<std::uint8_t>((uuid[6] & 0x0FU) | 0x40U);
  uuid[8] = static_cast<std::uint8_t>((uuid[8] & 0x3FU) | 0x80U);
  return "nbrl-" + hex_lower(uuid);
}

// The server refused the upload outright, or it was given up before its body was whole: no copy
// of it can be on the server.
bool left_nothing(const EngineError& error) {
  const auto* http = error.as<EngineError::Http>();
  return error.is<EngineError::Cancelled>() ||
         (http != nullptr && http->status >= 400 && http->status < 500);
}

bool not_found(const EngineError& error) {
  const auto* io = error.as<EngineError::Io>();
  return io != nullptr && io->source.kind == platform::SystemError::Kind::NotFound;
}

}  // namespace

EngineResult<void> FileSender::check_space(std::uint64_t size) {
  if (!space_asked_) free_space_ = TRY(pass_.engine.cloud.free_space());
  space_asked_ = true;
  if (free_space_ && size > *free_space_) return fail(EngineError::SpaceFull{});
  return {};
}

EngineResult<FileSender::Outcome> FileSender::send(const ChangedFile& file,
                                                   const DavEntry* remote) {
  auto sent = send_present(file, remote);
  if (!sent && not_found(sent.error()) && files_.has_vanished(*file.item)) {
    return Outcome::Vanished;
  }
  return sent;
}

EngineResult<FileSender::Outcome> FileSender::send_present(const ChangedFile& file,
                                                           const DavEntry* remote) {
  const ScannedItem& item = *file.item;
  const UploadSource source = TRY(hash(item));
  Entry entry;
  entry.size = static_cast<std::int64_t>(source.size);
  entry.mtime_ns = item.state.mtime_ns;
  entry.sha256 = source.sha256;

  if (file.known && file.known->sha256 == source.sha256) {
    entry.fileid = file.known->fileid;
    if (file.known->mtime_ns != Entry::kInDoubt) {
      entry.verified_at = file.known->verified_at;
      // Finding the same content on the disk says nothing of the copy on the server.
      TRY(pass_.record(&Index::renew_entry, item.rel, entry));
      return Outcome::Unchanged;
    }
    if (TRY(take_up(item, entry, nullptr))) return Outcome::Adopted;
  }
  // What the server held already is proved as an upload is: a listed checksum is only what some
  // client once said of the content.
  if (remote_match(remote, source)) {
    entry.fileid = remote->fileid;
    if (TRY(take_up(item, entry, remote))) return Outcome::Adopted;
  }
  return send_copy(file, source, std::move(entry));
}

EngineResult<FileSender::Outcome> FileSender::send_copy(const ChangedFile& file,
                                                        const UploadSource& source, Entry entry) {
  const ScannedItem& item = *file.item;
  // From here on the index must not tell what the server holds: a crash before the record would
  // leave a copy that no later pass knows of, and so never deletes. Should this attempt fail and
  // the file get its former content back, it must not pass for already sent either.
  if (file.known) entry.fileid = file.known->fileid;
  TRY(pass_.record(&Index::expect_copy, item.rel, entry));
  auto uploaded = upload(item, source);
  if (!uploaded && !file.known && left_nothing(uploaded.error())) {
    TRY(pass_.record(&Index::remove_entry, item.rel));
  }
  entry.fileid = listed_fileid(TRY(std::move(uploaded)));
  TRY(files_.check_unchanged(item));
  if (free_space_) *free_space_ -= std::min(source.size, *free_space_);
  auto proved = verify(item, source);
  if (!proved && !proved.error().is<EngineError::ChecksumMismatch>() &&
      !proved.error().is<EngineError::Cancelled>()) {
    return record_unproven(item, std::move(entry), proved.error());
  }
  entry.verified_at = TRY(std::move(proved));
  TRY(pass_.record(&Index::put_entry, item.rel, entry));
  return Outcome::Uploaded;
}

// A copy that the server holds already, such as one sent before a crash cut its record short, is
// whole if the server's own hash of it is that of the file. One that `listed` shows with the
// file's content and that the server will not re-hash is kept unproven, as after an upload.
EngineResult<bool> FileSender::take_up(const ScannedItem& item, Entry& entry,
                                       const DavEntry* listed) {
  if (!pass_.engine.verify_after_upload) return false;
  DavClient& cloud = pass_.engine.cloud;
  const std::string remote_path = pass_.remote_path(item.rel);
  pass_.report(Activity::Verify, item.rel);
  auto checksum = cloud.server_checksum(remote_path);
  if (!checksum) {
    const auto* http = checksum.error().as<EngineError::Http>();
    if (http != nullptr && http->status == 404) return false;
    if (ends_the_pass(pass_, checksum.error())) return fail(std::move(checksum.error()));
    if (listed == nullptr) return false;
    TRY(record_unproven(item, entry, checksum.error()));
    return true;
  }
  if (*checksum != entry.sha256) return false;
  if (!entry.fileid) {
    const auto found = TRY(cloud.propfind(cloud.file_url(remote_path), Depth::Item));
    if (found && !found->empty() && !found->front().fileid.empty()) {
      entry.fileid = found->front().fileid;
    }
  }
  entry.verified_at = pass_.engine.clock.now_unix_secs();
  TRY(pass_.record(&Index::put_entry, item.rel, entry));
  return true;
}

EngineResult<UploadSource> FileSender::hash(const ScannedItem& item) {
  platform::Path path = TRY(files_.path_of(item));
  platform::File file = TRY(files_.open(item));
  FileHash content = TRY(hash_file(file, path, pass_.stop));
  TRY(files_.check_unchanged(item));
  if (content.bytes != item.state.size) return fail(EngineError::ChangedDuringUpload{});
  const auto mtime =
      std::chrono::floor<std::chrono::seconds>(std::chrono::nanoseconds(item.state.mtime_ns));
  // The requests read the file as the hash did, and find it as the scan saw it or not at all.
  FileOpener open = [files = &files_, &item] { return files->open(item); };
  return UploadSource{std::move(path), std::move(open), content.bytes, mtime.count(),
                      std::move(content.sha256)};
}

EngineResult<UploadResult> FileSender::upload(const ScannedItem& item, const UploadSource& source) {
  const std::string remote_path = pass_.remote_path(item.rel);
  TRY(pass_.engine.cloud.ensure_dir(remote_parent(remote_path)));
  if (source.size != 0) pass_.report(Activity::Upload, item.rel, 0, source.size);
  if (source.size > pass_.engine.chunk_threshold) return upload_in_chunks(item, source);

  UploadResult result = TRY(pass_.engine.cloud.upload(remote_path, source, pass_.stop));
  pass_.report(Activity::Upload, item.rel, source.size, source.size);
  return result;
}

EngineResult<UploadResult> FileSender::upload_in_chunks(const ScannedItem& item,
                                                        const UploadSource& source) {
  std::string upload_id = TRY(upload_id_for(item, source));
  const ChunkPlan plan{std::move(upload_id), pass_.engine.chunk_size};
  const auto on_progress = [&](std::uint64_t done) {
    pass_.report(Activity::Upload, item.rel, done, source.size);
  };
  UploadResult result = TRY(pass_.engine.cloud.upload_chunked(pass_.remote_path(item.rel), source,
                                                              plan, pass_.stop, on_progress));
  TRY(pass_.record(&Index::drop_upload, item.rel));
  return result;
}

// Chunks that have arrived count only for the very content that they were cut from.
EngineResult<std::string> FileSender::upload_id_for(const ScannedItem& item,
                                                    const UploadSource& source) {
  const UploadRecord fresh{new_upload_id(), static_cast<std::int64_t>(source.size),
                           item.state.mtime_ns, source.sha256};
  const auto content = [](const UploadRecord& r) { return std::tie(r.size, r.mtime_ns, r.sha256); };
  if (const auto earlier = TRY(pass_.engine.index.upload(pass_.folder.id, item.rel))) {
    if (content(*earlier) == content(fresh)) return earlier->upload_id;
    pass_.engine.cloud.delete_upload(earlier->upload_id);
  }
  TRY(pass_.record(&Index::save_upload, item.rel, fresh));
  return fresh.upload_id;
}

EngineResult<bool> FileSender::prove(const std::string& rel, const Entry& entry) {
  pass_.report(Activity::Verify, rel);
  auto checksum = pass_.engine.cloud.server_checksum(pass_.remote_path(rel));
  if (checksum) {
    if (*checksum != entry.sha256) return false;
    TRY(pass_.record(&Index::set_verified, rel));
    return true;
  }
  const auto* http = checksum.error().as<EngineError::Http>();
  if (http != nullptr && http->status == 404) return false;
  if (ends_the_pass(pass_, checksum.error())) return fail(std::move(checksum.error()));
  TRY(pass_.record(&Index::record_check_error, rel, unproven_text(checksum.error())));
  return true;
}

// The content is on the server, and only its proof is missing: sending it again would cost the
// whole file for what one more re-hash can tell.
EngineResult<FileSender::Outcome> FileSender::record_unproven(const ScannedItem& item, Entry entry,
                                                              const EngineError& error) {
  entry.verified_at.reset();
  TRY(pass_.record(&Index::put_entry, item.rel, entry));
  TRY(pass_.record(&Index::record_check_error, item.rel, unproven_text(error)));
  if (ends_the_pass(pass_, error)) return fail(error);
  return Outcome::Unproven;
}

EngineResult<std::optional<std::int64_t>> FileSender::verify(const ScannedItem& item,
                                                             const UploadSource& source) {
  if (!pass_.engine.verify_after_upload) return std::nullopt;
  pass_.report(Activity::Verify, item.rel);
  std::string stored = TRY(pass_.engine.cloud.server_checksum(pass_.remote_path(item.rel)));
  if (stored != source.sha256) {
    return fail(EngineError::ChecksumMismatch{source.sha256, std::move(stored)});
  }
  return pass_.engine.clock.now_unix_secs();
}

}  // namespace nimbrale

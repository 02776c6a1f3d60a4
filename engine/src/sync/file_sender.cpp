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

  Outcome outcome = Outcome::Uploaded;
  if (file.known && file.known->sha256 == source.sha256 &&
      file.known->mtime_ns != Entry::kInDoubt) {
    entry.fileid = file.known->fileid;
    entry.verified_at = file.known->verified_at;
    // Finding the same content on the disk says nothing of the copy on the server.
    TRY(pass_.record(&Index::renew_entry, item.rel, entry));
    return Outcome::Unchanged;
  }
  if (remote_match(remote, source)) {
    outcome = Outcome::Adopted;
    entry.fileid = remote->fileid;
  } else {
    // From here on the old entry no longer tells what the server holds. Should this attempt fail
    // and the file get its former content back, it must not pass for already sent.
    if (file.known) TRY(pass_.record(&Index::set_in_doubt, item.rel));
    entry.fileid = listed_fileid(TRY(upload(item, source)));
    TRY(files_.check_unchanged(item));
    if (free_space_) *free_space_ -= std::min(source.size, *free_space_);
    auto proved = verify(item, source);
    if (!proved && !proved.error().is<EngineError::ChecksumMismatch>() &&
        !proved.error().is<EngineError::Cancelled>()) {
      return record_unproven(item, std::move(entry), proved.error());
    }
    entry.verified_at = TRY(std::move(proved));
  }
  TRY(pass_.record(&Index::put_entry, item.rel, entry));
  return outcome;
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

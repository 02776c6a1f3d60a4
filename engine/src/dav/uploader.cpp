/*
 * Sends a file to the WebDAV server, either whole in one PUT or as numbered chunks that a final
 * MOVE joins at the destination. Both ways go through the requester, and `storing` adds the file's
 * time and checksum to the request that makes the file appear. The chunked way first lists what an
 * earlier try left under the same upload identifier, sends the chunks that are absent or of
 * another length, then assembles. When the outcome of that MOVE is unclear, the server's own
 * checksum of the file decides whether it has to be asked for again.
 */
#include "engine/src/dav/uploader.h"

#include <fmt/core.h>

#include <algorithm>
#include <map>

#include "base/src/text.h"
#include "engine/src/dav/file_body.h"
#include "engine/src/dav/log.h"
#include "engine/src/paths.h"

namespace nimbrale::dav {
namespace {

/// The server answers 500 to any earlier time, which would pass for an outage at every attempt.
constexpr std::int64_t kEarliestAcceptedMtime = 86'401;

/// Empty when the header is absent or holds anything but printable ASCII.
std::string plain_header(const platform::HttpResponse& response, std::string_view name) {
  std::string value = response.header(name).value_or("");
  // A byte above 0x7E fails whether `char` is signed or not: as a signed value it is negative,
  // hence below 0x20.
  const auto is_plain = [](char byte) { return byte == '\t' || (byte >= 0x20 && byte <= 0x7E); };
  if (!std::ranges::all_of(value, is_plain)) value.clear();
  return value;
}

// A header that is absent or not plain only leaves its field empty: the upload still counts as
// done.
UploadResult upload_result_from_headers(const platform::HttpResponse& response) {
  return {.etag = std::string(trim(plain_header(response, "ETag"), "\"")),
          .fileid = std::string(trim(plain_header(response, "OC-FileId"), "\""))};
}

/// The request that makes the file appear, with the file's time and checksum.
Request storing(Request request, const UploadSource& source) {
  // A file dated 86,400 goes without the header, one dated 86,401 with it.
  if (source.mtime >= kEarliestAcceptedMtime) {
    request.headers.emplace_back("X-OC-Mtime", std::to_string(source.mtime));
  }
  request.headers.emplace_back("OC-Checksum", "SHA256:" + source.sha256);
  return request;
}

EngineResult<UploadResult> store(const Requester& requester, Request request,
                                 const UploadSource& source) {
  const Response response = TRY(requester.send_with_retry(storing(std::move(request), source)));
  return upload_result_from_headers(*response);
}

/// A failure that tells nothing of whether the server did the work: a proxy that gives up on a
/// long request answers so while the server goes on with it.
bool may_have_been_done(const EngineError& error) {
  // A 504 gives true, a 404 false. A 507 gives false although it is above 500, because the
  // requester turns it into `SpaceFull`, which is not an `Http` error.
  const auto* http = error.as<EngineError::Http>();
  return error.is<EngineError::Network>() || (http != nullptr && http->status >= 500);
}

/// By chunk number.
using ChunkSizes = std::map<std::uint64_t, std::uint64_t>;

/// The server's folder in which the chunks of one file wait to be joined.
class UploadCollection {
 public:
  // Keeps references to `requester` and `source`, so both must outlive the collection; the
  // identifier and the path are copied.
  UploadCollection(const Requester& requester, std::string_view upload_id, std::string_view rel,
                   const UploadSource& source)
      : requester_(requester),
        source_(source),
        upload_id_(upload_id),
        rel_(rel),
        url_(requester.addresses().upload(upload_id)),
        target_(requester.addresses().file(rel)) {}

  /// Gives the chunks that an earlier try has left, or creates the collection.
  EngineResult<ChunkSizes> open(Lister& lister) const {
    ChunkSizes stored;
    const auto entries = TRY(lister.propfind(url_, Depth::Children));
    if (!entries) {
      // MKCOL answers 405 when the collection already exists. Taking that as success lets a second
      // attempt pass when the first one did the work but its answer was lost.
      TRY(requester_.send_with_retry({.method = "MKCOL",
                                      .url = url_,
                                      .label = upload_id_,
                                      .success = {201, 405},
                                      .headers = {{"Destination", target_}}}));
      return stored;
    }
    for (const DavEntry& entry : *entries) {
      // Entries whose last segment is not a number are not chunks and are passed over.
      const auto number = parse_integer<std::uint64_t>(last_segment(entry.href));
      if (number) stored[*number] = entry.size;
    }
    return stored;
  }

  EngineResult<void> put(std::uint64_t number, std::uint64_t offset, std::uint64_t length,
                         const std::stop_token& stop) const {
    // A 204 means that the chunk replaced one already there, as when a chunk of the wrong length
    // is sent again. `body` is a source rather than a body, so each attempt gets a fresh one over
    // the same range.
    TRY(requester_.send_with_retry(
        {.method = "PUT",
         .url = fmt::format("{}/{}", url_, number),
         .label = rel_,
         .success = {201, 204},
         .headers = {{"Destination", target_}, total_length()},
         .body = file_body(source_.open, source_.path, offset, length, stop),
         .time_limit = kLongTransfer}));
    return {};
  }

  /// With `once`, a failure is not tried again.
  EngineResult<UploadResult> assemble(bool once) const {
    // The MOVE carries the time and checksum because it, and not the PUT of any chunk, creates the
    // file. `Overwrite: T` lets it replace a file that is already at the destination.
    const Request request =
        storing({.method = "MOVE",
                 .url = url_ + "/.file",
                 .label = rel_,
                 .success = {201, 204},
                 .headers = {{"Destination", target_}, {"Overwrite", "T"}, total_length()},
                 .time_limit = kLongTransfer},
                source_);
    const Response response =
        TRY(once ? requester_.send_once(request) : requester_.send_with_retry(request));
    return upload_result_from_headers(*response);
  }

 private:
  [[nodiscard]] platform::HttpHeaders::value_type total_length() const {
    return {"OC-Total-Length", std::to_string(source_.size)};
  }

  const Requester& requester_;
  const UploadSource& source_;
  std::string upload_id_;
  std::string rel_;
  std::string url_;
  std::string target_;
};

}  // namespace

EngineResult<UploadResult> Uploader::upload(std::string_view rel, const UploadSource& source,
                                            const std::stop_token& stop) const {
  return store(requester_,
               {.method = "PUT",
                .url = requester_.addresses().file(rel),
                .label = std::string(rel),
                .success = {200, 201, 204},
                .body = file_body(source.open, source.path, 0, source.size, stop),
                .time_limit = kLongTransfer},
               source);
}

EngineResult<UploadResult> Uploader::upload_chunked(
    std::string_view rel, const UploadSource& source, const ChunkPlan& plan,
    const std::stop_token& stop, const std::function<void(std::uint64_t)>& on_progress) const {
  // Stored chunks are recognised by number and length alone, so `plan.upload_id` may be used again
  // only for the same content.
  const UploadCollection collection(requester_, plan.upload_id, rel, source);
  const ChunkSizes stored = TRY(collection.open(lister_));

  // Rounds up without adding to the size first; `chunk_size` must not be zero. With chunks of
  // 10,485,760 bytes, a file of 25,000,000 gives 24,999,999 / 10,485,760 + 1 = 3, and one of
  // exactly 20,971,520 gives 2. An empty file is set apart because 0 - 1 would wrap around; it
  // gets one chunk of no bytes.
  const std::uint64_t count = source.size == 0 ? 1 : (source.size - 1) / plan.chunk_size + 1;
  for (std::uint64_t number = 1; number <= count; ++number) {
    // The chunks already sent stay on the server, where `open` finds them on the next call with
    // the same identifier.
    if (stop.stop_requested()) return fail(EngineError::Cancelled{});
    const std::uint64_t offset = (number - 1) * plan.chunk_size;
    // Only the last chunk can be shorter: the third of a 25,000,000-byte file starts at 20,971,520
    // and holds 4,028,480 bytes.
    const std::uint64_t length = std::min(source.size - offset, plan.chunk_size);
    if (const auto found = stored.find(number); found != stored.end() && found->second == length) {
      kLog.info("{} : morceau {}/{} déjà sur le serveur, repris", rel, number, count);
    } else {
      TRY(collection.put(number, offset, length, stop));
      kLog.info("{} : morceau {}/{} envoyé", rel, number, count);
    }
    // Reports the bytes covered from the start of the file, chunks found on the server included,
    // so the last call gives `source.size`.
    if (on_progress) on_progress(offset + length);
  }
  // One attempt only: a blind second MOVE after one that succeeded unseen would fail for want of
  // chunks and hide the success.
  auto assembled = collection.assemble(true);
  if (assembled || !may_have_been_done(assembled.error())) return assembled;
  // Asked again, the server would answer that the chunks are gone.
  if (auto stored = TRY(stored_already(rel, source))) return std::move(*stored);
  // The server does not hold this content at `rel`, so the MOVE is asked for again, this time with
  // the usual retries.
  return collection.assemble(false);
}

EngineResult<std::optional<UploadResult>> Uploader::stored_already(
    std::string_view rel, const UploadSource& source) const {
  // A 404 means that nothing is at `rel`, which settles the question. Any other failure leaves it
  // open and is passed on, so the caller does not send the MOVE again on a guess.
  auto checksum = server_checksum(rel);
  if (!checksum) {
    const auto* http = checksum.error().as<EngineError::Http>();
    if (http != nullptr && http->status == 404) return std::nullopt;
    return fail(std::move(checksum.error()));
  }
  // The server's checksum comes in lower case, so `source.sha256` must be in lower case too. A
  // difference means that another content, such as the file's former one, is still there.
  if (*checksum != source.sha256) return std::nullopt;
  kLog.info("{} : assemblé par le serveur malgré l'échec de la réponse", rel);
  const auto listed = TRY(lister_.propfind(requester_.addresses().file(rel), Depth::Item));
  // The checksum has already confirmed the content, so a missing listing gives an empty result;
  // returning none would make the caller assemble again.
  if (!listed || listed->empty()) return UploadResult{};
  return UploadResult{.etag = listed->front().etag, .fileid = listed->front().fileid};
}

EngineResult<void> Uploader::delete_upload(std::string_view upload_id) const {
  // A 404 counts as success: the collection is gone, which is all that the caller wants, and a
  // repeated DELETE may well meet it.
  TRY(requester_.send_with_retry({.method = "DELETE",
                                  .url = requester_.addresses().upload(upload_id),
                                  .label = std::string(upload_id),
                                  .success = {204, 404}}));
  return {};
}

EngineResult<std::string> Uploader::server_checksum(std::string_view rel) const {
  // The answer has no body to read: the checksum comes in a header. The long time limit leaves the
  // server time to read a large file through.
  const Request request{.method = "PATCH",
                        .url = requester_.addresses().file(rel),
                        .label = std::string(rel),
                        .success = {204},
                        .headers = {{"X-Recalculate-Hash", "sha256"}},
                        .time_limit = kLongTransfer};
  const Response response = TRY(requester_.send_with_retry(request));
  const std::string checksum = plain_header(*response, "OC-Checksum");
  const std::size_t colon = checksum.find(':');
  // `plain_header` gives an empty text for an absent or unprintable header, so those cases end
  // here too. Otherwise `SHA256:AB12` gives `ab12`.
  if (colon == std::string::npos) {
    return fail(EngineError::Other{fmt::format("empreinte serveur absente pour {}", rel)});
  }
  return ascii_lower(checksum.substr(colon + 1));
}

}  // namespace nimbrale::dav

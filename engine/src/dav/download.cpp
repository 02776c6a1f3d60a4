#include "engine/src/dav/download.h"

#include <fmt/core.h>

#include <algorithm>
#include <optional>
#include <tuple>

#include "base/src/text.h"
#include "base/src/unicode.h"
#include "engine/src/dav/file_body.h"
#include "engine/src/dav/log.h"
#include "engine/src/paths.h"
#include "engine/src/temporary_name.h"
#include "platform/src/system/directory.h"
#include "platform/src/system/file.h"

namespace nimbrale::dav {
namespace {

using platform::Path;
using Kind = platform::SystemError::Kind;

constexpr std::size_t kMaxNameBytes = 255;
constexpr int kMostNameDraws = 3;

struct Temporary {
  std::string name;
  platform::File file;
};

EngineResult<Temporary> create_fresh(const platform::Directory& folder,
                                     std::string_view target_name) {
  for (int draw = 1;; ++draw) {
    std::string name = fresh_temporary_name(target_name);
    auto file = folder.create_new_file(name);
    if (file) return Temporary{std::move(name), std::move(*file)};
    if (file.error().kind != Kind::AlreadyExists || draw == kMostNameDraws) {
      return fail(EngineError::Io{folder.path() / name, std::move(file.error())});
    }
  }
}

bool is_name_too_long(const EngineError& error) {
  const auto* io = error.as<EngineError::Io>();
  return io != nullptr && io->source.kind == Kind::NameTooLong;
}

EngineResult<Temporary> create_temporary(const DownloadTarget& target) {
  const std::string_view name = target.name;
  const std::size_t named_size = fresh_temporary_name(name).size();
  if (!name.empty() && is_valid_utf8(name) && named_size <= kMaxNameBytes) {
    // Some file systems stop short of the usual limit.
    auto temporary = create_fresh(target.folder, name);
    if (temporary || !is_name_too_long(temporary.error())) return temporary;
  }
  return create_fresh(target.folder, kStandInName);
}

// A copy that is not to be kept goes from the folder that it was made in.
void remove_copy(const platform::Directory& folder, const std::string& name) {
  std::ignore = folder.remove_file(name);
}

// A cut in mid-body goes on from where it stopped, or from the start where the server cannot give
// the rest of that very content. Only so many cuts may bring no byte past the furthest one received
// yet, so that a body that can never come whole fails for good, however each resume is answered.
constexpr int kMostFruitlessCuts = 5;

EngineError unlike_listing(std::uint64_t got, std::uint64_t listed) {
  return EngineError::Other{fmt::format(
      "Nimbrale a envoyé {} octets au lieu des {} du fichier : rien n'a été écrit", got, listed)};
}

EngineError kept_being_cut(const DownloadTarget& target) {
  return EngineError::Other{
      fmt::format("le téléchargement de « {} » a été coupé à chaque reprise, sans jamais aller "
                  "jusqu'au bout : rien n'a été écrit",
                  target.name)};
}

/// The body of one answer: all of it after a 200, the part asked for after a 206.
struct Piece {
  Response response;
  std::uint64_t start = 0;
};

/// Only a strong one tells that two answers hold the same content.
std::string strong_etag(const platform::HttpResponse& response) {
  std::string etag = response.header("ETag").value_or("");
  const auto is_plain = [](char byte) { return byte >= 0x20 && byte <= 0x7E; };
  const bool is_strong = etag.size() >= 2 && etag.starts_with('"') && etag.ends_with('"');
  if (!is_strong || !std::ranges::all_of(etag, is_plain)) etag.clear();
  return etag;
}

class Fetch {
 public:
  Fetch(const Requester& requester, const std::string& url, const DownloadTarget& target)
      : requester_(requester), url_(url), target_(target) {}

  /// The temporary file, whole, flushed and closed; none is left behind on failure.
  EngineResult<Downloaded> run() {
    Piece piece = TRY(ask_whole());
    temporary_ = TRY(create_temporary(target_));
    auto received = receive(std::move(piece));
    const Path made = path();
    std::string name = std::move(temporary_->name);
    // Closed first, since Windows keeps an open file.
    temporary_.reset();
    if (!received) {
      remove_copy(target_.folder, name);
      return fail(std::move(received.error()));
    }
    return Downloaded{made, std::move(name), *received};
  }

 private:
  [[nodiscard]] Path path() const { return target_.folder.path() / temporary_->name; }

  EngineResult<std::uint64_t> receive(Piece piece) {
    for (int fruitless = 0;;) {
      if (piece.start != bytes_) TRY(start_over());
      const std::uint64_t furthest = furthest_;
      auto saved = save_body(*piece.response, temporary_->file, path(), bytes_, target_.stop);
      furthest_ = std::max(furthest_, bytes_);
      if (saved) break;
      const auto* network = saved.error().as<EngineError::Network>();
      if (network == nullptr) return fail(std::move(saved.error()));
      // A body that went silent after bringing new bytes was cut as any other.
      const bool stalled = network->source.kind == platform::HttpError::Kind::Timeout;
      fruitless = bytes_ > furthest ? 0 : fruitless + 1;
      if (fruitless == kMostFruitlessCuts) {
        return fail(stalled ? std::move(saved.error()) : kept_being_cut(target_));
      }
      kLog.warn("GET {} : coupé après {} octets, reprise", url_, bytes_);
      piece = TRY(resume());
    }
    TRY(io_at(path(), temporary_->file.flush_to_disk()));
    if (target_.size && bytes_ != *target_.size) return fail(unlike_listing(bytes_, *target_.size));
    return bytes_;
  }

  [[nodiscard]] Request get() const {
    return {.method = "GET",
            .url = url_,
            .label = url_,
            .success = {200},
            .time_limit = requester_.download_limits().head,
            .stall_limit = requester_.download_limits().stall};
  }

  /// The whole body, from a request that asks for nothing else.
  EngineResult<Piece> ask_whole() {
    Piece piece{TRY(requester_.send_with_retry(get())), 0};
    TRY(check_length(*piece.response, 0));
    etag_ = strong_etag(*piece.response);
    return piece;
  }

  /// The rest of the body where the server proves it is of the same content, else all of it.
  EngineResult<Piece> resume() {
    if (target_.stop.stop_requested()) return fail(EngineError::Cancelled{});
    // Without a strong ETag, nothing would tell a range of another version from one of this.
    if (etag_.empty()) return ask_whole();
    Request request = get();
    request.success.push_back(206);
    request.headers.emplace_back("Range", fmt::format("bytes={}-", bytes_));
    request.headers.emplace_back("If-Range", etag_);
    Piece piece{TRY(requester_.send_with_retry(request)), 0};
    if (piece.response->status() == 206) {
      if (!continues_here(*piece.response)) {
        kLog.warn("GET {} : reprise d'un autre contenu, téléchargement recommencé", url_);
        piece.response.reset();
        return ask_whole();
      }
      piece.start = bytes_;
    } else {
      etag_ = strong_etag(*piece.response);
    }
    TRY(check_length(*piece.response, piece.start));
    return piece;
  }

  // A cache may ignore `If-Range`, and a server may answer another range than the one asked.
  [[nodiscard]] bool continues_here(const platform::HttpResponse& response) const {
    const std::string range = response.header("Content-Range").value_or("");
    return range.starts_with(fmt::format("bytes {}-", bytes_)) && strong_etag(response) == etag_;
  }

  /// A length that the server declares is known to be wrong before anything is written.
  [[nodiscard]] EngineResult<void> check_length(const platform::HttpResponse& response,
                                                std::uint64_t start) const {
    const auto declared =
        parse_integer<std::uint64_t>(response.header("Content-Length").value_or(""));
    if (target_.size && declared && start + *declared != *target_.size) {
      return fail(unlike_listing(start + *declared, *target_.size));
    }
    return {};
  }

  // A fresh file rather than an emptied one: no call can empty a file that is already open.
  EngineResult<void> start_over() {
    Temporary fresh = TRY(create_temporary(target_));
    const std::string former = std::move(temporary_->name);
    // Closed first, since Windows keeps an open file.
    temporary_ = std::move(fresh);
    remove_copy(target_.folder, former);
    bytes_ = 0;
    return {};
  }

  const Requester& requester_;
  const std::string& url_;
  const DownloadTarget& target_;
  std::optional<Temporary> temporary_;
  std::uint64_t bytes_ = 0;
  std::uint64_t furthest_ = 0;  ///< Of all the pieces, the furthest byte that came.
  std::string etag_;            ///< Of the answer whose body the temporary file holds.
};

// What is read is the very file that was written, whatever now stands at its path.
EngineResult<void> prove(const DownloadTarget& target, const Downloaded& file) {
  platform::File copy = TRY(io_at(file.path, target.folder.open_file(file.name)));
  return target.prove(copy, file.path);
}

// A proxy's page, or a copy damaged on the way, fails once; a copy that fails twice is what the
// server gives, and it never takes a name.
EngineResult<Downloaded> fetch_proven(const Requester& requester, const std::string& url,
                                      const DownloadTarget& target) {
  for (int attempt = 1;; ++attempt) {
    Downloaded file = TRY(Fetch(requester, url, target).run());
    if (!target.prove) return file;
    auto proven = prove(target, file);
    if (proven) return file;
    remove_copy(target.folder, file.name);
    if (attempt == 2 || proven.error().is<EngineError::Cancelled>()) {
      return fail(std::move(proven.error()));
    }
    kLog.warn("GET {} : copie différente de l'empreinte, nouveau téléchargement", url);
  }
}

EngineResult<std::string> move_to_free_name(const std::string& temporary,
                                            const DownloadTarget& target) {
  for (std::string name = target.name;; name = target.next_name()) {
    auto moved = target.folder.move_without_replacing(temporary, name);
    if (moved) return name;
    if (moved.error().kind != Kind::AlreadyExists || !target.next_name) {
      remove_copy(target.folder, temporary);
      return fail(EngineError::Io{target.folder.path() / name, std::move(moved.error())});
    }
  }
}

}  // namespace

EngineResult<Downloaded> download(const Requester& requester, const std::string& url,
                                  const DownloadTarget& target) {
  Downloaded file = TRY(fetch_proven(requester, url, target));
  // The content is worth having even where its date cannot be set.
  if (target.mtime) std::ignore = target.folder.set_mtime(file.name, *target.mtime);
  file.name = TRY(move_to_free_name(file.name, target));
  file.path = target.folder.path() / file.name;
  return file;
}

EngineResult<void> restore_trash_item(const Requester& requester, const DavEntry& item) {
  const Addresses& addresses = requester.addresses();
  TRY(requester.send_with_retry(
      {.method = "MOVE",
       .url = addresses.of_href(item.href),
       .label = item.trash_filename,
       .success = {201, 204},
       .headers = {{"Destination", addresses.trash_restore(last_segment(item.href))}}}));
  return {};
}

}  // namespace nimbrale::dav

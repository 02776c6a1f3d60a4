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
#include "platform/src/system/file.h"
#include "platform/src/system/file_system.h"

namespace nimbrale::dav {
namespace {

using platform::Path;
using Kind = platform::SystemError::Kind;

constexpr std::size_t kMaxNameBytes = 255;

struct Temporary {
  Path path;
  platform::File file;
};

std::string temporary_name(std::string_view name) { return fmt::format(".{}.nbrltmp", name); }

EngineResult<Temporary> create_afresh(const Path& path) {
  // Opening a link that was put at this name would write through it.
  auto removed = platform::remove_file(path);
  if (!removed && removed.error().kind != Kind::NotFound) TRY(io_at(path, std::move(removed)));
  platform::File file = TRY(io_at(path, platform::File::create(path)));
  return Temporary{path, std::move(file)};
}

bool is_name_too_long(const EngineError& error) {
  const auto* io = error.as<EngineError::Io>();
  return io != nullptr && io->source.kind == Kind::NameTooLong;
}

EngineResult<Temporary> create_temporary(const Path& target) {
  const Path folder = target.parent().value_or(target);
  if (!folder.empty()) TRY(io_at(folder, platform::create_directories(folder)));

  const std::string name = temporary_name(target.file_name());
  if (!target.file_name().empty() && is_valid_utf8(name) && name.size() <= kMaxNameBytes) {
    // Some file systems stop short of the usual limit.
    auto temporary = create_afresh(folder / name);
    if (temporary || !is_name_too_long(temporary.error())) return temporary;
  }
  return create_afresh(folder / temporary_name("fichier"));
}

// A cut in mid-body goes on from where it stopped, or from the start where the server cannot. Only
// so many cuts in a row may come without this much progress, so that a stalled body fails for good.
constexpr int kMaxCuts = 5;
constexpr std::uint64_t kProgressThatCounts = std::uint64_t{1} << 20;

EngineError unlike_listing(std::uint64_t got, std::uint64_t listed) {
  return EngineError::Other{fmt::format(
      "Nimbrale a envoyé {} octets au lieu des {} du fichier : rien n'a été écrit", got, listed)};
}

/// The body of one answer: all of it after a 200, the part asked for after a 206.
struct Piece {
  Response response;
  std::uint64_t start = 0;
};

class Fetch {
 public:
  Fetch(const Requester& requester, const std::string& url, const DownloadTarget& target)
      : requester_(requester), url_(url), target_(target) {}

  /// The temporary file, whole, flushed and closed; none is left behind on failure.
  EngineResult<Downloaded> run() {
    Piece piece = TRY(ask(0));
    TRY(check_length(*piece.response, 0));
    temporary_ = TRY(create_temporary(target_.path));
    const Path made = path();
    auto received = receive(std::move(piece));
    if (!received) {
      // Closed first, since Windows keeps an open file.
      temporary_.reset();
      std::ignore = platform::remove_file(made);
      return fail(std::move(received.error()));
    }
    return Downloaded{made, *received};
  }

 private:
  [[nodiscard]] const Path& path() const { return temporary_->path; }

  EngineResult<std::uint64_t> receive(Piece piece) {
    for (int cuts = 0;; ++cuts) {
      const std::uint64_t before = bytes_;
      auto saved = save_body(*piece.response, temporary_->file, path(), bytes_);
      if (bytes_ >= before + kProgressThatCounts) cuts = 0;
      if (saved || !saved.error().is<EngineError::Network>() || cuts == kMaxCuts) {
        TRY(std::move(saved));
        break;
      }
      kLog.warn("GET {} : coupé après {} octets, reprise", url_, bytes_);
      piece = TRY(ask(bytes_));
      TRY(check_length(*piece.response, piece.start));
      if (piece.start != bytes_) TRY(start_over());
    }
    TRY(io_at(path(), temporary_->file.flush_to_disk()));
    if (target_.size && bytes_ != *target_.size) return fail(unlike_listing(bytes_, *target_.size));
    return bytes_;
  }

  /// From `offset` on, where the server can still give that very content.
  EngineResult<Piece> ask(std::uint64_t offset) {
    Request request{.method = "GET",
                    .url = url_,
                    .label = url_,
                    .success = {200},
                    .time_limit = requester_.download_limits().head,
                    .stall_limit = requester_.download_limits().stall};
    if (offset > 0) {
      request.success.push_back(206);
      request.headers.emplace_back("Range", fmt::format("bytes={}-", offset));
      if (!etag_.empty()) request.headers.emplace_back("If-Range", etag_);
    }
    Response response = TRY(requester_.send_with_retry(request));
    if (offset == 0) etag_ = plain_etag(*response);
    if (response->status() != 206) return Piece{std::move(response), 0};
    const std::string range = response->header("Content-Range").value_or("");
    if (!range.starts_with(fmt::format("bytes {}-", offset))) {
      return fail(EngineError::BadResponse{"plage de contenu inattendue : " + range});
    }
    return Piece{std::move(response), offset};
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

  EngineResult<void> start_over() {
    const Path kept = path();
    temporary_.reset();
    temporary_ = TRY(create_afresh(kept));
    bytes_ = 0;
    return {};
  }

  static std::string plain_etag(const platform::HttpResponse& response) {
    std::string etag = response.header("ETag").value_or("");
    // A weak one does not tell that two parts belong together.
    const auto is_plain = [](char byte) { return byte >= 0x20 && byte <= 0x7E; };
    if (etag.starts_with("W/") || !std::ranges::all_of(etag, is_plain)) etag.clear();
    return etag;
  }

  const Requester& requester_;
  const std::string& url_;
  const DownloadTarget& target_;
  std::optional<Temporary> temporary_;
  std::uint64_t bytes_ = 0;
  std::string etag_;
};

EngineResult<Path> move_to_free_name(const Path& temporary, const DownloadTarget& target) {
  for (Path path = target.path;; path = target.next_name()) {
    auto moved = platform::move_without_replacing(temporary, path);
    if (moved) return path;
    if (moved.error().kind != Kind::AlreadyExists || !target.next_name) {
      std::ignore = platform::remove_file(temporary);
      return fail(EngineError::Io{std::move(path), std::move(moved.error())});
    }
  }
}

}  // namespace

EngineResult<Downloaded> download(const Requester& requester, const std::string& url,
                                  const DownloadTarget& target) {
  Downloaded file = TRY(Fetch(requester, url, target).run());
  // The content is worth having even where its date cannot be set.
  if (target.mtime) std::ignore = platform::set_local_mtime(file.path, *target.mtime);
  file.path = TRY(move_to_free_name(file.path, target));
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

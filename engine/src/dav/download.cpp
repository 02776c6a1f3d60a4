#include "engine/src/dav/download.h"

#include <fmt/core.h>

#include <tuple>

#include "base/src/unicode.h"
#include "engine/src/dav/file_body.h"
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

/// Gives the temporary file, flushed and closed.
EngineResult<Downloaded> receive(platform::HttpResponse& response, const Path& target) {
  Temporary temporary = TRY(create_temporary(target));
  const std::uint64_t bytes = TRY(save_body(response, temporary.file, temporary.path));
  return Downloaded{temporary.path, bytes};
}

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
  const Request request{
      .method = "GET", .url = url, .label = url, .success = {200}, .time_limit = kLongTransfer};
  const Response response = TRY(requester.send_with_retry(request));
  Downloaded file = TRY(receive(*response, target.path));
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

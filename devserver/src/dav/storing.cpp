/*
 * Decides whether content may stand at a path and puts it there. store_file is the common end of a
 * plain PUT and of an assembled upload: it checks the name, a folder in the way and the room
 * before it writes, so a refusal by these checks leaves the tree as it was. The caller passes in
 * the holdings and so keeps its access across checks and write.
 */
#include "devserver/src/dav/storing.h"

#include <fmt/core.h>

#include <algorithm>

#include "base/src/text.h"
#include "devserver/src/store/remote_path.h"

namespace nimbrale::devserver {
namespace {

constexpr std::size_t kLongestName = 250;
constexpr std::int64_t kLatestRefusedTime = 86400;
constexpr std::string_view kInstanceId = "dev7k2m9x4q1";

bool is_htaccess(std::string_view name) { return equals_ignoring_ascii_case(name, ".htaccess"); }

/// None when the header gives a time that the server chokes on.
std::optional<std::int64_t> modification_time(const DavCall& call) {
  const auto header = call.request.header("X-OC-Mtime");
  if (!header) return call.space.now();
  const auto time = parse_integer<std::int64_t>(*header);
  // The bound itself is refused: 86400 fails and 86401 passes. Text that is no integer fails
  // likewise.
  if (!time || *time <= kLatestRefusedTime) return std::nullopt;
  return time;
}

}  // namespace

Outcome<void> check_name(std::string_view path) {
  const std::string_view name = name_of(path);
  if (name.size() > kLongestName) return refuse(400, "The name is too long");
  // Without the cast, the bytes of non-ASCII UTF-8 letters would be negative where char is signed
  // and would count as control characters.
  const bool forbidden = std::ranges::any_of(
      name, [](char byte) { return byte == '\\' || static_cast<unsigned char>(byte) < 0x20; });
  if (forbidden) return refuse(400, "The name holds a forbidden character");
  if (is_htaccess(name)) return refuse(400, "Filename is a reserved word");
  const std::string lower = ascii_lower(name);
  // ".filepart" needs its own test, since it does not end in ".part".
  if (lower.ends_with(".filepart") || lower.ends_with(".part")) {
    return refuse(400, "The name is reserved");
  }
  return {};
}

Outcome<void> check_path(std::string_view path, bool is_mkcol) {
  const std::vector<std::string_view> names = split(path, "/");
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (!is_htaccess(names[i])) continue;
    // MKCOL on "a/.htaccess" gives 400; MKCOL on "a/.htaccess/b", or a PUT on either, gives 500.
    if (is_mkcol && i + 1 == names.size()) return refuse(400, "Filename is a reserved word");
    return refuse(500, "Invalid path");
  }
  return {};
}

bool looks_like_partial_upload(std::string_view name) {
  return ascii_lower(name).ends_with(".part");
}

Outcome<void> check_room(const Holdings& holdings, std::string_view path, std::uint64_t size) {
  if (!holdings.quota) return {};
  const Node* replaced = holdings.files.find(path);
  const std::uint64_t kept = holdings.files.used() - (replaced != nullptr ? replaced->size : 0);
  // With a quota of 100 and 90 used, replacing a file of 30 keeps 60 and leaves room for 40. The
  // min stops the subtraction from wrapping when more is kept than the quota allows; the room is
  // then 0.
  if (size > *holdings.quota - std::min(*holdings.quota, kept)) {
    return refuse(507, "There is not enough free space");
  }
  return {};
}

Outcome<Response> store_file(const DavCall& call, Holdings& holdings, std::string_view path,
                             Content content) {
  TRY(check_name(path));
  const Node* replaced = holdings.files.find(path);
  if (replaced != nullptr && replaced->is_folder()) return refuse(409, "A folder stands there");
  TRY(check_room(holdings, path, content.size()));

  const auto mtime = modification_time(call);
  if (!mtime) {
    // The real server fails half-way, with the content already in place.
    holdings.files.write(path, {std::move(content), call.space.now(), ""});
    return refuse(500, "The modification time is not acceptable");
  }
  const Node& file = holdings.files.write(
      path, {std::move(content), *mtime, call.request.header("OC-Checksum").value_or("")});
  // After the write, `replaced` only tells whether a node was there and is not dereferenced. An id
  // of 42 is sent as "00000042" followed by the instance id.
  return Response{replaced != nullptr ? 204 : 201,
                  {{"ETag", fmt::format("\"{}\"", file.etag())},
                   {"OC-FileId", fmt::format("{:08}{}", file.id, kInstanceId)}}};
}

}  // namespace nimbrale::devserver

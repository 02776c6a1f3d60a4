/*
 * Builds what the areas share: the property map of a stored node and the answer to a download. For
 * a download, range_start decides whether the requested range can be granted. If so, skipping
 * wraps the content's source and drops the leading bytes while it streams; otherwise the whole
 * content goes out with 200.
 */
#include "devserver/src/dav/dav.h"

#include <fmt/core.h>

#include <algorithm>
#include <optional>

#include "base/src/text.h"

namespace nimbrale::devserver {

Properties node_properties(const Node& node) {
  Properties properties =
      node.is_folder() ? folder_properties() : file_properties(node.size, node.mtime, node.etag());
  properties["oc:fileid"] = std::to_string(node.id);
  properties["oc:size"] = std::to_string(node.size);
  // file_properties already carries the time and the ETag, whereas folder_properties gives only
  // the resource type, so a folder gets both here.
  if (node.is_folder()) {
    properties["d:getlastmodified"] = http_date(node.mtime);
    properties["d:getetag"] = etag_property(node.etag());
  }
  return properties;
}

namespace {

/// The first byte of an open range that this content can give, as the only form the server takes.
std::optional<std::uint64_t> range_start(const Request& request, std::uint64_t size,
                                         std::string_view etag) {
  const std::string range = request.header("Range").value_or("");
  constexpr std::string_view kPrefix = "bytes=";
  // A form such as "bytes=0-99" or "bytes=-500" is not refused but answered as if no range was
  // asked for.
  if (!range.starts_with(kPrefix) || !range.ends_with('-')) return std::nullopt;
  const auto if_range = request.header("If-Range");
  if (if_range && *if_range != etag) return std::nullopt;
  const auto start = parse_integer<std::uint64_t>(
      std::string_view(range).substr(kPrefix.size(), range.size() - kPrefix.size() - 1));
  // An empty content never passes this test, so `size() - 1` in content_response cannot wrap.
  if (!start || *start >= size) return std::nullopt;
  return start;
}

/// The source's bytes from `start` on.
ByteSource skipping(ByteSource source, std::uint64_t start) {
  return [source = std::move(source), left = start]() mutable -> Outcome<std::string_view> {
    for (;;) {
      std::string_view piece = TRY(source());
      if (left == 0 || piece.empty()) return piece;
      const auto skipped = std::min<std::uint64_t>(left, piece.size());
      left -= skipped;
      piece.remove_prefix(skipped);
      // A piece that was skipped whole must not be handed on, since an empty piece marks the end.
      if (!piece.empty()) return piece;
    }
  };
}

}  // namespace

Response content_response(const Content& content, const Request& request, std::string_view etag) {
  Headers headers{{"Content-Type", "application/octet-stream"}};
  if (!etag.empty()) headers.emplace_back("ETag", std::string(etag));
  const auto start = range_start(request, content.size(), etag);
  if (!start) return {200, std::move(headers), content.size(), content.open()};
  // For "bytes=400-" on 1000 bytes this gives "bytes 400-999/1000" and a length of 600.
  headers.emplace_back("Content-Range",
                       fmt::format("bytes {}-{}/{}", *start, content.size() - 1, content.size()));
  return {206, std::move(headers), content.size() - *start, skipping(content.open(), *start)};
}

}  // namespace nimbrale::devserver

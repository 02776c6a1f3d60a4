#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace nimbrale {

/// How far a listing goes.
enum class Depth { Item, Children };

/// One item of a listing.
struct DavEntry {
  std::optional<std::int64_t> quota_available;
  std::string href;  ///< The server's absolute path, decoded; a folder's ends in "/".
  std::string etag;
  std::string fileid;
  std::string checksums;  ///< "TYPE:hex" tokens between blanks.
  std::string trash_filename;
  std::string trash_original_location;
  std::uint64_t size = 0;
  std::int64_t mtime = 0;
  std::int64_t trash_deleted_at = 0;
  bool is_dir = false;
};

/// By path below the listed root.
using RemoteTree = std::map<std::string, DavEntry, std::less<>>;

/// A tree as a walk found it: a folder may go from the server between its parent's listing and its
/// own.
struct RemoteWalk {
  RemoteTree tree;
  std::vector<std::string> vanished;  ///< Those folders, in the order in which they were met.
};

/// The SHA-256 that the server has stored for the item, in lower case.
std::optional<std::string> parse_sha256_checksum(const DavEntry& entry);

}  // namespace nimbrale

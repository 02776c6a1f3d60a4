#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/src/system/path.h"

// Each `rel` is relative to the protected folder; times are Unix seconds.
namespace nimbrale {

struct RemoteItem {
  std::string rel;
  bool is_dir = false;
  std::uint64_t size = 0;
  std::int64_t mtime = 0;
};

struct VersionItem {
  std::string id;
  std::uint64_t size = 0;
  std::int64_t mtime = 0;
};

struct TrashItem {
  std::string id;
  std::string rel;  ///< Where the item was.
  bool is_dir = false;
  std::uint64_t size = 0;
  std::int64_t deleted_at = 0;
};

struct RestoreReport {
  std::uint64_t files = 0;
  std::uint64_t bytes = 0;
  std::uint64_t identical = 0;  ///< Already on the disk with the server's content.

  /// Where a file belonged, and where it went because that place was taken.
  std::vector<std::pair<platform::Path, platform::Path>> renamed;
};

/// Where a restore stands: it is at `rel`, with `done` of its `total` files handled, `identical`
/// of them found already there as they were.
struct RestoreProgress {
  std::string rel;
  std::uint64_t done = 0;
  std::uint64_t total = 0;
  std::uint64_t identical = 0;
};

using RestoreObserver = std::function<void(const RestoreProgress&)>;

}  // namespace nimbrale

#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "devserver/src/byte_source.h"
#include "platform/src/system/path.h"

namespace nimbrale::devserver {

/// Immutable bytes on disk, which leave it with their last holder. Cheap to copy and to join, so
/// a download outlives the file's replacement and an assembly copies nothing.
class Content {
 public:
  [[nodiscard]] std::uint64_t size() const { return size_; }
  void append(const Content& tail);

  /// Whether both are the same stored bytes, not merely equal ones.
  bool operator==(const Content&) const = default;

  [[nodiscard]] ByteSource open() const;

  /// "SHA256:<hex>", computed from what is on disk.
  [[nodiscard]] Outcome<std::string> compute_checksum() const;

 private:
  friend class ContentStore;
  class Blob;
  class Reader;

  std::vector<std::shared_ptr<const Blob>> blobs_;
  std::uint64_t size_ = 0;
};

/// Writes contents under names of its own: a remote name never becomes a local one.
class ContentStore {
 public:
  explicit ContentStore(platform::Path folder);

  Outcome<Content> write(const ByteSource& source);

 private:
  platform::Path folder_;
  std::string name_prefix_;  ///< Keeps clear of other servers that use the same folder.
  std::atomic<std::uint64_t> written_ = 0;
};

}  // namespace nimbrale::devserver

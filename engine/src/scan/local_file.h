#pragma once

#include <cstdint>
#include <stop_token>
#include <string>

#include "engine/src/error.h"
#include "platform/src/system/file.h"

namespace nimbrale {

/// What tells that a file has changed without reading it.
struct LocalEntry {
  std::uint64_t size = 0;
  std::int64_t mtime_ns = 0;
  bool is_dir = false;

  friend bool operator==(const LocalEntry&, const LocalEntry&) = default;
};

struct FileHash {
  std::string sha256;
  std::uint64_t bytes = 0;
};

/// Takes the same memory whatever the file's size. Gives up with `Cancelled` between two blocks
/// once `stop` is requested, however large the file or slow the disk.
EngineResult<FileHash> hash_file(const platform::Path& path, const std::stop_token& stop = {});

/// The same, from where `file` stands to its end; `path` is for messages.
EngineResult<FileHash> hash_file(platform::File& file, const platform::Path& path,
                                 const std::stop_token& stop = {});

/// Makes a slow disk for tests: `before_each_block` runs before each block that a hash reads.
/// None for the real speed.
void set_hash_pace_for_tests(void (*before_each_block)());

}  // namespace nimbrale

/*
 * Hashes a file with SHA-256 one block at a time and counts the bytes as they are read, so that
 * the size returned is that of the hashed content, whatever a listing said before.
 */
#include "engine/src/scan/local_file.h"

#include <array>
#include <atomic>
#include <memory>

#include "platform/src/system/file.h"
#include "platform/src/system/file_system.h"
#include "platform/src/system/sha256.h"

namespace nimbrale {
namespace {

std::atomic<void (*)()> hash_pace = nullptr;

}  // namespace

EngineResult<FileHash> hash_file(const platform::Path& path, const std::stop_token& stop) {
  platform::File file = TRY(io_at(path, platform::File::open_read(path)));
  return hash_file(file, path, stop);
}

EngineResult<FileHash> hash_file(platform::File& file, const platform::Path& path,
                                 const std::stop_token& stop) {
  // Left uninitialised: clearing a mebibyte would cost more than hashing most files.
  const auto buffer = std::make_unique_for_overwrite<std::array<char, 1'048'576>>();
  platform::Sha256 digest;
  std::uint64_t bytes = 0;
  for (;;) {
    // Checked before the first read too: a stop already requested gives `Cancelled` even for an
    // empty file.
    if (stop.stop_requested()) return fail(EngineError::Cancelled{});
    if (const auto pace = hash_pace.load()) pace();
    const std::size_t count = TRY(io_at(path, file.read(*buffer)));
    // Only a count of 0 ends the loop, not a short block: 1'048'577 bytes take at least three
    // reads.
    if (count == 0) break;
    digest.update({buffer->data(), count});
    bytes += count;
  }
  return FileHash{digest.finish_hex(), bytes};
}

void set_hash_pace_for_tests(void (*before_each_block)()) { hash_pace = before_each_block; }

}  // namespace nimbrale

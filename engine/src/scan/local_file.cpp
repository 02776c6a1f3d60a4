#include "engine/src/scan/local_file.h"

#include <array>
#include <memory>

#include "platform/src/system/file.h"
#include "platform/src/system/file_system.h"
#include "platform/src/system/sha256.h"

namespace nimbrale {

EngineResult<LocalEntry> local_state(const platform::Path& path) {
  const platform::FileInfo info = TRY(io_at(path, platform::file_info(path)));
  return LocalEntry{info.size, info.mtime_ns, info.type == platform::FileType::Directory};
}

EngineResult<FileHash> hash_file(const platform::Path& path) {
  platform::File file = TRY(io_at(path, platform::File::open_read(path)));
  // Left uninitialised: clearing a mebibyte would cost more than hashing most files.
  const auto buffer = std::make_unique_for_overwrite<std::array<char, 1'048'576>>();
  platform::Sha256 digest;
  std::uint64_t bytes = 0;
  while (const std::size_t count = TRY(io_at(path, file.read(*buffer)))) {
    digest.update({buffer->data(), count});
    bytes += count;
  }
  return FileHash{digest.finish_hex(), bytes};
}

}  // namespace nimbrale

/*
 * Carries file content to and from the network in blocks, without holding a whole file in memory.
 * For sending, `file_body` gives a source that opens the file anew for each body it makes and
 * reads one slice of it through `FileSlice`. For receiving, `save_body` copies a response into an
 * open file and keeps the caller's byte count current.
 */
#include "engine/src/dav/file_body.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace nimbrale::dav {
namespace {

constexpr std::size_t kCopyBufferBytes = std::size_t{128} * 1024;

class FileSlice {
 public:
  FileSlice(platform::Path path, platform::File file, std::uint64_t start, std::uint64_t length,
            std::stop_token stop)
      : path_(std::move(path)),
        file_(std::move(file)),
        start_(start),
        length_(length),
        stop_(std::move(stop)) {}

  // `offset` counts from the start of the slice and must stay below `length_`, or the subtraction
  // below would wrap.
  EngineResult<std::size_t> read(std::uint64_t offset, std::span<char> buffer) {
    if (stop_.stop_requested()) return fail(EngineError::Cancelled{});
    // Reads in sequence need no seek. With `start_` 1000, offset 0 seeks to 1000; after 400 bytes,
    // offset 400 is already in place, while going back to 0 seeks again.
    if (position_ != start_ + offset) {
      position_ = start_ + offset;
      TRY(io_at(path_, file_.seek(position_)));
    }
    // With 100 bytes of the slice left and a buffer of 400, only 100 are read, so a file that has
    // grown adds nothing to the body.
    const std::size_t wanted = std::min<std::uint64_t>(buffer.size(), length_ - offset);
    const std::size_t count = TRY(io_at(path_, file_.read(buffer.first(wanted))));
    // The file ended before the slice did, so it is shorter than when the length was taken.
    if (count == 0) return fail(EngineError::ChangedDuringUpload{});
    position_ += count;
    return count;
  }

 private:
  platform::Path path_;
  platform::File file_;
  std::uint64_t start_;
  std::uint64_t length_;
  std::stop_token stop_;
  std::uint64_t position_ = 0;
};

}  // namespace

BodySource file_body(FileOpener open, platform::Path path, std::uint64_t start,
                     std::uint64_t length, std::stop_token stop) {
  return [open = std::move(open), path = std::move(path), start, length, stop = std::move(stop)](
             std::optional<EngineError>& failure) -> EngineResult<platform::HttpBody> {
    platform::File file = TRY(open());
    // Copies of the reader share one open file and one position.
    auto slice = std::make_shared<FileSlice>(path, std::move(file), start, length, stop);
    auto read = [slice, &failure](std::uint64_t offset, std::span<char> buffer) {
      const EngineResult<std::size_t> count = slice->read(offset, buffer);
      // The reader can only return a count, so the reason for a 0 goes out through `failure`,
      // which must outlive the body.
      if (!count) failure = count.error();
      return count.value_or(0);
    };
    return platform::HttpBody{.size = length, .read = std::move(read)};
  };
}

EngineResult<void> save_body(platform::HttpResponse& response, platform::File& file,
                             const platform::Path& path, std::uint64_t& written,
                             const std::stop_token& stop) {
  std::vector<char> buffer(kCopyBufferBytes);
  for (;;) {
    if (stop.stop_requested()) return fail(EngineError::Cancelled{});
    const std::size_t count = TRY(over_network(response.read(buffer)));
    if (count == 0) return {};
    TRY(io_at(path, file.write_all({buffer.data(), count})));
    // Counted only after the write, so that after a cut `Fetch` resumes right behind the last
    // block saved.
    written += count;
  }
}

}  // namespace nimbrale::dav

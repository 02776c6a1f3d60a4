/*
 * Stores uploaded bytes in local files and streams them back piece by piece. ContentStore::write
 * drains a source into a new file owned by a Blob, and a Content is a list of shared Blobs read
 * one after the other. A Blob removes its file when the last Content or Reader that holds it goes.
 * Disk errors become refusals with status 500.
 */
#include "devserver/src/store/content.h"

#include <algorithm>
#include <optional>

#include "platform/src/system/file.h"
#include "platform/src/system/file_system.h"
#include "platform/src/system/random.h"
#include "platform/src/system/sha256.h"

namespace nimbrale::devserver {
namespace {

constexpr std::uint64_t kPieceSize = 256 * 1024;

template <class T>
Outcome<T> on_disk(platform::SystemResult<T> result) {
  return std::move(result).map_error([](const platform::SystemError& error) {
    return Refusal{500, error.text()};
  });
}

}  // namespace

class Content::Blob {
 public:
  explicit Blob(platform::Path path) : path_(std::move(path)) {}
  // A copy would remove the same file a second time, so Blobs are shared by pointer instead.
  Blob(const Blob&) = delete;
  Blob& operator=(const Blob&) = delete;
  ~Blob() { static_cast<void>(platform::remove_file(path_)); }

  [[nodiscard]] const platform::Path& path() const { return path_; }

 private:
  platform::Path path_;
};

class Content::Reader {
 public:
  explicit Reader(const Content& content)
      : content_(content), buffer_(std::min(content.size_, kPieceSize)) {}

  // An empty view marks the end. A piece never spans two blobs: with full reads, blobs of 300 and
  // 10 KiB come out as 256, 44 and 10 KiB. The view points into buffer_ and holds only until the
  // next call.
  Outcome<std::string_view> next() {
    for (; current_ < content_.blobs_.size(); ++current_) {
      const Blob& blob = *content_.blobs_[current_];
      if (!file_) file_ = TRY(on_disk(platform::File::open_read(blob.path())));
      const std::size_t count = TRY(on_disk(file_->read(buffer_)));
      if (count > 0) return std::string_view(buffer_.data(), count);
      file_.reset();
    }
    return std::string_view();
  }

 private:
  // A copy, so the blobs stay on disk while they are read. It is declared before file_, so the
  // open file is closed before the last blob can be removed.
  Content content_;
  std::vector<char> buffer_;
  std::size_t current_ = 0;
  std::optional<platform::File> file_;
};

void Content::append(const Content& tail) {
  blobs_.insert(blobs_.end(), tail.blobs_.begin(), tail.blobs_.end());
  size_ += tail.size_;
}

ByteSource Content::open() const {
  // Each call to open starts at the first byte, but copies of one returned source share a Reader
  // and thus its position.
  return [reader = std::make_shared<Reader>(*this)] { return reader->next(); };
}

Outcome<std::string> Content::compute_checksum() const {
  platform::Sha256 hash;
  TRY(for_each_piece(open(), [&](std::string_view piece) { hash.update(piece); }));
  return "SHA256:" + hash.finish_hex();
}

ContentStore::ContentStore(platform::Path folder)
    : folder_(std::move(folder)), name_prefix_(platform::random_hex(4) + "-") {}

Outcome<Content> ContentStore::write(const ByteSource& source) {
  Content content;
  // The first piece is fetched before a file is created, so an empty source leaves none. Empty
  // contents hold no blobs and therefore all compare equal.
  std::string_view piece = TRY(source());
  if (piece.empty()) return content;

  // The atomic increment gives concurrent writes different names.
  const platform::Path path = folder_ / (name_prefix_ + std::to_string(++written_));
  // The Blob takes charge of the path before the file is created, so a failure at any later step
  // removes the partial file. On such a return, file is closed first, as it was declared after
  // content.
  content.blobs_.push_back(std::make_shared<Content::Blob>(path));
  platform::File file = TRY(on_disk(platform::File::create(path)));
  while (!piece.empty()) {
    TRY(on_disk(file.write_all(piece)));
    content.size_ += piece.size();
    piece = TRY(source());
  }
  return content;
}

}  // namespace nimbrale::devserver

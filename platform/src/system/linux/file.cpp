#include "platform/src/system/file.h"

#include "platform/src/system/linux/call.h"

namespace nimbrale::platform {

struct File::Native {
  static SystemResult<File> open(const Path& path, int flags) {
    Descriptor opened = TRY(open_descriptor(path, flags));
    return File(std::make_unique<Native>(Native{std::move(opened)}));
  }

  Descriptor descriptor;
};

File::File(std::unique_ptr<Native> native) : native_(std::move(native)) {}
File::File(File&&) noexcept = default;
File& File::operator=(File&&) noexcept = default;
File::~File() = default;

SystemResult<File> File::open_read(const Path& path) { return Native::open(path, O_RDONLY); }

SystemResult<File> File::create(const Path& path) {
  return Native::open(path, O_WRONLY | O_CREAT | O_TRUNC);
}

SystemResult<File> File::create_new(const Path& path) {
  return Native::open(path, O_WRONLY | O_CREAT | O_EXCL);
}

SystemResult<File> File::open_append(const Path& path) {
  return Native::open(path, O_WRONLY | O_CREAT | O_APPEND);
}

SystemResult<std::size_t> File::read(std::span<char> buffer) {
  const ssize_t count = uninterrupted(
      [&] { return ::read(native_->descriptor.get(), buffer.data(), buffer.size()); });
  TRY(check(count));
  return static_cast<std::size_t>(count);
}

SystemResult<std::size_t> File::write_some(std::string_view bytes) {
  const ssize_t count =
      uninterrupted([&] { return write(native_->descriptor.get(), bytes.data(), bytes.size()); });
  TRY(check(count));
  return static_cast<std::size_t>(count);
}

SystemResult<void> File::seek(std::uint64_t offset) {
  return check(lseek(native_->descriptor.get(), static_cast<off_t>(offset), SEEK_SET));
}

SystemResult<void> File::flush_to_disk() { return check(fsync(native_->descriptor.get())); }

}  // namespace nimbrale::platform

#include "platform/src/system/file.h"

#include "platform/src/system/linux/call.h"
#include "platform/src/system/linux/file_facts.h"
#include "platform/src/system/linux/file_native.h"

namespace nimbrale::platform {

File::File(std::unique_ptr<Native> native) : native_(std::move(native)) {}
File::File(File&&) noexcept = default;
File& File::operator=(File&&) noexcept = default;
File::~File() = default;

SystemResult<File> File::open_read(const Path& path) {
  return open_descriptor(path, O_RDONLY).map(Native::adopt);
}

SystemResult<File> File::create(const Path& path) {
  return open_descriptor(path, O_WRONLY | O_CREAT | O_TRUNC).map(Native::adopt);
}

SystemResult<File> File::create_new(const Path& path) {
  return open_descriptor(path, O_WRONLY | O_CREAT | O_EXCL).map(Native::adopt);
}

SystemResult<File> File::open_append(const Path& path) {
  return open_descriptor(path, O_WRONLY | O_CREAT | O_APPEND).map(Native::adopt);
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

SystemResult<FileInfo> File::info() const {
  struct stat status {};
  TRY(check(fstat(native_->descriptor.get(), &status)));
  return info_of(status);
}

SystemResult<void> File::flush_to_disk() { return check(fsync(native_->descriptor.get())); }

}  // namespace nimbrale::platform

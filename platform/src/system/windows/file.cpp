#include "platform/src/system/file.h"

#include <algorithm>

#include "platform/src/system/windows/call.h"
#include "platform/src/system/windows/file_facts.h"
#include "platform/src/system/windows/file_native.h"
#include "platform/src/system/windows/open.h"

namespace nimbrale::platform {
namespace {

// Network drives refuse very large transfers.
DWORD transfer_size(std::size_t wanted) {
  constexpr std::size_t kLargestTransfer = std::size_t{16} << 20;
  return static_cast<DWORD>(std::min(wanted, kLargestTransfer));
}

}  // namespace

File::File(std::unique_ptr<Native> native) : native_(std::move(native)) {}
File::File(File&&) noexcept = default;
File& File::operator=(File&&) noexcept = default;
File::~File() = default;

SystemResult<File> File::open_read(const Path& path) {
  return open_existing(path, GENERIC_READ, FILE_FLAG_SEQUENTIAL_SCAN).map(Native::adopt);
}

SystemResult<File> File::create(const Path& path) {
  return open_shared(path, GENERIC_WRITE, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL).map(Native::adopt);
}

SystemResult<File> File::create_new(const Path& path) {
  return open_shared(path, GENERIC_WRITE, CREATE_NEW, FILE_ATTRIBUTE_NORMAL).map(Native::adopt);
}

SystemResult<File> File::open_append(const Path& path) {
  constexpr DWORD kAppendOnly = FILE_GENERIC_WRITE & ~FILE_WRITE_DATA;
  return open_shared(path, kAppendOnly, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL).map(Native::adopt);
}

SystemResult<std::size_t> File::read(std::span<char> buffer) {
  DWORD count = 0;
  TRY(check(ReadFile(native_->handle.get(), buffer.data(), transfer_size(buffer.size()), &count,
                     nullptr)));
  return count;
}

SystemResult<std::size_t> File::write_some(std::string_view bytes) {
  DWORD count = 0;
  TRY(check(WriteFile(native_->handle.get(), bytes.data(), transfer_size(bytes.size()), &count,
                      nullptr)));
  if (count == 0) return fail(SystemError::from_code(ERROR_WRITE_FAULT));
  return count;
}

SystemResult<void> File::seek(std::uint64_t offset) {
  const LARGE_INTEGER position{.QuadPart = static_cast<LONGLONG>(offset)};
  return check(SetFilePointerEx(native_->handle.get(), position, nullptr, FILE_BEGIN));
}

SystemResult<FileInfo> File::info() const {
  return read_facts(native_->handle.get()).map(&FileFacts::info);
}

SystemResult<void> File::flush_to_disk() { return check(FlushFileBuffers(native_->handle.get())); }

}  // namespace nimbrale::platform

#include "platform/src/system/directory.h"

#include <sys/stat.h>

#include <array>
#include <mutex>
#include <string>

#include "platform/src/system/directory_hook.h"
#include "platform/src/system/linux/call.h"
#include "platform/src/system/linux/file_facts.h"
#include "platform/src/system/linux/file_native.h"

namespace nimbrale::platform {
namespace {

using Kind = SystemError::Kind;

SystemError error_of_kind(int code, Kind kind) {
  SystemError error = SystemError::from_code(code);
  error.kind = kind;
  return error;
}

/// A name of this directory: never "..", never a path that would lead elsewhere.
SystemResult<std::string> child_name(std::string_view name) {
  if (!is_plain_name(name)) return fail(SystemError::from_code(EINVAL));
  return std::string(name);
}

/// Why `name` could not be opened as a directory, after the call failed with `code`.
SystemError not_opened_as_directory(int code, int parent, const char* name) {
  if (code != ELOOP && code != ENOTDIR) return SystemError::from_code(code);
  // Both codes come for a link as for a file: only the item itself tells them apart.
  struct stat status {};
  const bool is_link = code == ELOOP || (fstatat(parent, name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
                                         S_ISLNK(status.st_mode));
  return error_of_kind(code, is_link ? Kind::Link : Kind::NotADirectory);
}

SystemResult<Descriptor> open_child_directory(int parent, const std::string& name) {
  Descriptor opened(uninterrupted([&] {
    return openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  }));
  if (!opened) return fail(not_opened_as_directory(errno, parent, name.c_str()));
  return opened;
}

/// Only a plain file is given out: a directory, a pipe or a device opened as a file would hang a
/// reader or give what no backup should hold.
SystemResult<Descriptor> keep_plain_file(Descriptor opened) {
  struct stat status {};
  TRY(check(fstat(opened.get(), &status)));
  if (S_ISDIR(status.st_mode)) return fail(error_of_kind(EISDIR, Kind::IsADirectory));
  if (!S_ISREG(status.st_mode)) return fail(SystemError::from_code(ENXIO));
  return opened;
}

SystemResult<Descriptor> open_child_file(int parent, const std::string& name, int flags) {
  Descriptor opened(uninterrupted([&] {
    return openat(parent, name.c_str(), flags | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
  }));
  if (!opened) {
    const int code = errno;
    return fail(
        error_of_kind(code, code == ELOOP ? Kind::Link : SystemError::from_code(code).kind));
  }
  return keep_plain_file(std::move(opened));
}

}  // namespace

struct Directory::Native {
  explicit Native(Descriptor opened) : descriptor(std::move(opened)) {}

  Descriptor descriptor;
  std::mutex listing;

  [[nodiscard]] int get() const { return descriptor.get(); }
};

Directory::Directory(std::unique_ptr<Native> native, Path path)
    : native_(std::move(native)), path_(std::move(path)) {}
Directory::Directory(Directory&&) noexcept = default;
Directory& Directory::operator=(Directory&&) noexcept = default;
Directory::~Directory() = default;

SystemResult<Directory> Directory::open_root(const Path& root) {
  if (root.empty()) return fail(SystemError::from_code(EINVAL));
  directory_hook::before("open", root);
  Descriptor opened = TRY(open_descriptor(root, O_RDONLY | O_DIRECTORY));
  return Directory(std::make_unique<Native>(std::move(opened)), root);
}

SystemResult<Directory> Directory::open_directory(std::string_view name) const {
  const std::string child = TRY(child_name(name));
  directory_hook::before("open_directory", path_, name);
  Descriptor opened = TRY(open_child_directory(native_->get(), child));
  return Directory(std::make_unique<Native>(std::move(opened)), path_ / name);
}

SystemResult<void> Directory::create_directory(std::string_view name) const {
  const std::string child = TRY(child_name(name));
  directory_hook::before("create_directory", path_, name);
  return check(mkdirat(native_->get(), child.c_str(), 0777));
}

SystemResult<void> Directory::list(const ChildVisitor& visit) const {
  directory_hook::before("list", path_);
  // From the start, whatever was listed before; one listing at a time, since they share the
  // descriptor's position.
  const std::lock_guard listing(native_->listing);
  TRY(check(lseek(native_->get(), 0, SEEK_SET)));
  return list_descriptor(native_->get(), visit);
}

SystemResult<FileInfo> Directory::child_info(std::string_view name) const {
  const std::string child = TRY(child_name(name));
  directory_hook::before("child_info", path_, name);
  return info_at(native_->get(), child.c_str(), AT_SYMLINK_NOFOLLOW);
}

SystemResult<File> Directory::open_file(std::string_view name) const {
  const std::string child = TRY(child_name(name));
  directory_hook::before("open_file", path_, name);
  // Not blocking, for a pipe that stands at the name; refused below all the same.
  Descriptor opened = TRY(open_child_file(native_->get(), child, O_RDONLY | O_NONBLOCK));
  const int flags = fcntl(opened.get(), F_GETFL);
  TRY(check(flags < 0 ? -1 : fcntl(opened.get(), F_SETFL, flags & ~O_NONBLOCK)));
  return File::Native::adopt(std::move(opened));
}

SystemResult<File> Directory::create_new_file(std::string_view name) const {
  const std::string child = TRY(child_name(name));
  directory_hook::before("create_new_file", path_, name);
  return open_child_file(native_->get(), child, O_WRONLY | O_CREAT | O_EXCL)
      .map(File::Native::adopt);
}

SystemResult<void> Directory::remove_file(std::string_view name) const {
  const std::string child = TRY(child_name(name));
  directory_hook::before("remove_file", path_, name);
  if (unlinkat(native_->get(), child.c_str(), 0) == 0) return {};
  const int code = errno;
  return fail(code == EISDIR ? error_of_kind(code, Kind::IsADirectory)
                             : SystemError::from_code(code));
}

SystemResult<void> Directory::move_without_replacing(std::string_view from,
                                                     std::string_view to) const {
  const std::string old_name = TRY(child_name(from));
  const std::string new_name = TRY(child_name(to));
  directory_hook::before("move_without_replacing", path_, from);
  return move_without_replacing_at(native_->get(), old_name.c_str(), new_name.c_str());
}

SystemResult<void> Directory::set_mtime(std::string_view name, std::int64_t unix_secs) const {
  const std::string child = TRY(child_name(name));
  directory_hook::before("set_mtime", path_, name);
  const FileInfo info = TRY(info_at(native_->get(), child.c_str(), AT_SYMLINK_NOFOLLOW));
  if (info.type == FileType::Link) return fail(error_of_kind(ELOOP, Kind::Link));
  // A link put in its place since touches only the link's own time.
  const std::array<timespec, 2> access_and_write{{{0, UTIME_OMIT}, {unix_secs, 0}}};
  return check(
      utimensat(native_->get(), child.c_str(), access_and_write.data(), AT_SYMLINK_NOFOLLOW));
}

}  // namespace nimbrale::platform

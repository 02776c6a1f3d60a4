/*
 * Gives a test its own folder on disk and the file operations to fill, change and inspect it.
 * Paths given relative to that folder go through `at`, then to a platform call whose result
 * `must_on` unwraps or turns into an exception. The only state is the root path, fixed at
 * construction, so the operations are const although they change the disk.
 */
#include "tests/support/temp_dir.h"

#include <stdexcept>

#include "base/src/text.h"
#include "base/src/unicode.h"
#include "platform/src/system/environment.h"
#include "platform/src/system/file.h"
#include "platform/src/system/file_system.h"
#include "platform/src/system/random.h"

namespace nimbrale {
namespace {

using platform::FileInfo;
using platform::FileType;
using platform::Path;
using platform::SystemResult;

template <class T>
T must_on(const Path& path, SystemResult<T> result) {
  // The path leads the message, so a failed test shows which file the system error concerns.
  if (!result) throw std::runtime_error(path.display() + ": " + result.error().text());
  return detail::take_value(result);
}

Path fresh_directory() {
  const Path path = platform::temporary_directory() / ("nimbrale-" + platform::random_hex(6));
  must_on(path, platform::create_directories(path));
  return must_on(path, platform::canonical_path(path));
}

void create_parents(const Path& path) {
  must_on(path, platform::create_directories(path.parent().value_or(Path())));
}

// `prefix` carries the path from the snapshot's root down the recursion: for a/b/c.txt, a snapshot
// of "a" holds "b/" and "b/c.txt".
void collect(const Path& directory, const std::string& prefix, TempDir::Snapshot& found) {
  const auto add = [&](std::string_view name, const SystemResult<FileInfo>& info) {
    const Path path = directory / name;
    const std::string rel = prefix + std::string(name);
    const FileType type = must_on(path, info).type;
    if (type == FileType::Directory) {
      found[rel + '/'] = "";
      collect(path, rel + '/', found);
    } else if (type == FileType::File) {
      found[rel] = must_on(path, platform::read_file(path));
    } else {
      found[rel + '@'] = "";
    }
  };
  must_on(directory, platform::list_directory(directory, add));
}

}  // namespace

TempDir::TempDir() : path_(fresh_directory()) {}

// The result is dropped because an exception leaving a destructor would end the process.
TempDir::~TempDir() { (void)platform::remove_tree(path_); }

Path TempDir::at(std::string_view rel) const {
  Path path = path_;
  for (const auto name : split(rel, "/")) path = path / name;
  return path;
}

void TempDir::write(std::string_view rel, std::string_view content) const {
  const Path path = at(rel);
  create_parents(path);
  must_on(path, platform::write_file(path, content));
}

void TempDir::write(std::string_view rel, std::string_view content, std::int64_t mtime_secs) const {
  write(rel, content);
  // The time is set last, since writing the content would change it again.
  must_on(at(rel), platform::set_local_mtime(at(rel), mtime_secs));
}

void TempDir::mkdir(std::string_view rel) const {
  must_on(at(rel), platform::create_directories(at(rel)));
}

void TempDir::rename(std::string_view from, std::string_view to) const {
  create_parents(at(to));
  Path source = at(from);
  // Wine ignores a move that changes letter case only.
  if (to_lower(from) == to_lower(to)) {
    source = at(std::string(from) + ".renaming");
    must_on(at(from), platform::move_without_replacing(at(from), source));
  }
  must_on(source, platform::move_replacing(source, at(to)));
}

void TempDir::remove(std::string_view rel) const {
  must_on(at(rel), platform::remove_tree(at(rel)));
}

std::string TempDir::read(std::string_view rel) const {
  return must_on(at(rel), platform::read_file(at(rel)));
}

// Any error from the lookup gives false instead of an exception.
bool TempDir::exists(std::string_view rel) const {
  return platform::link_info(at(rel)).has_value();
}

TempDir::Snapshot TempDir::snapshot(std::string_view rel) const {
  Snapshot found;
  collect(at(rel), "", found);
  return found;
}

}  // namespace nimbrale

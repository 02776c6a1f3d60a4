#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "platform/src/system/path.h"

namespace nimbrale {

/// A fresh folder, removed with the object. Each `rel` is separated by "/". Failures throw.
class TempDir {
 public:
  /// Relative path -> content. A folder is its path followed by "/", with no content; a link is its
  /// path followed by "@", and is not followed.
  using Snapshot = std::map<std::string, std::string>;

  TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir();

  /// In canonical form.
  [[nodiscard]] const platform::Path& path() const { return path_; }
  [[nodiscard]] platform::Path at(std::string_view rel) const;

  /// These create the missing parents.
  void write(std::string_view rel, std::string_view content) const;
  void write(std::string_view rel, std::string_view content, std::int64_t mtime_secs) const;
  void mkdir(std::string_view rel) const;
  void rename(std::string_view from, std::string_view to) const;

  /// A file or a whole tree.
  void remove(std::string_view rel) const;

  [[nodiscard]] std::string read(std::string_view rel) const;
  [[nodiscard]] bool exists(std::string_view rel) const;

  /// All that lies below `rel`, by paths relative to it.
  [[nodiscard]] Snapshot snapshot(std::string_view rel = "") const;

 private:
  platform::Path path_;
};

}  // namespace nimbrale

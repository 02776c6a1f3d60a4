#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nimbrale::devserver {

class Space;

struct FileInfo {
  std::uint64_t id = 0;
  bool is_folder = false;
  std::uint64_t size = 0;
  std::int64_t mtime = 0;
  std::string checksum;  ///< As stored, "SHA256:<hex>"; empty when there is none.
};

struct PutOptions {
  std::optional<std::int64_t> mtime{};  ///< The server's time when absent.
  bool with_checksum = true;
};

struct TrashInfo {
  std::string name;      ///< "<name>.d<deletion time>"
  std::string location;  ///< The former path.
  std::int64_t deleted_at = 0;
  FileInfo item;
};

/// Relative path -> content; a folder has none.
using Snapshot = std::map<std::string, std::optional<std::string>>;
inline constexpr std::nullopt_t kFolder = std::nullopt;

/// Upload identifier -> chunk name -> size.
using UploadListing = std::map<std::string, std::map<std::string, std::uint64_t>>;

/// One user's space as another device would see and change it, but without HTTP: no request is
/// recorded and no fault, quota or rule on names applies. Paths are relative to the user's root,
/// with "/". A change that cannot be made is a mistake in the calling test: it throws.
class Device {
 public:
  explicit Device(Space& space) : space_(&space) {}

  std::optional<FileInfo> stat(std::string_view path) const;
  bool exists(std::string_view path) const { return stat(path).has_value(); }
  std::optional<std::string> read(std::string_view path) const;
  /// All that lies below a folder, by path relative to it; empty when the folder is missing.
  Snapshot snapshot(std::string_view folder = "") const;
  /// The modification times that name a file's versions, oldest first, the current one included.
  std::vector<std::int64_t> versions(std::string_view path) const;
  std::vector<TrashInfo> trash() const;
  UploadListing uploads() const;

  /// Both make the missing parents. A replaced content stays as a version if its time differs.
  void put(std::string_view path, std::string_view content, const PutOptions& options = {}) const;
  void make_folder(std::string_view path) const;
  /// Moves a file or a folder to the trash bin.
  void remove(std::string_view path) const;
  void empty_trash() const;
  /// Damages the content as a failing disk would: checksum, etag, time and size stay as they are
  /// (but an empty file gains a byte).
  void corrupt(std::string_view path) const;

  /// Absent means unlimited. Only current files count, not versions, trash or chunks.
  void set_quota(std::optional<std::uint64_t> bytes) const;

 private:
  Space* space_;
};

}  // namespace nimbrale::devserver

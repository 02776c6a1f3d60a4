#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>

#include "engine/src/error.h"
#include "platform/src/system/directory.h"
#include "platform/src/system/file.h"
#include "platform/src/system/path.h"

// What uploads and downloads take and give.
namespace nimbrale {

/// Gives the file open for reading from its start, or the reason that it is not what was hashed.
using FileOpener = std::function<EngineResult<platform::File>()>;

/// A local file as it was when it was hashed.
struct UploadSource {
  platform::Path path;  ///< For messages: the file is reached through `open`.
  FileOpener open;
  std::uint64_t size = 0;
  std::int64_t mtime = 0;  ///< Unix seconds.
  std::string sha256;
};

struct ChunkPlan {
  std::string upload_id;  ///< The same identifier resumes an interrupted upload.
  std::uint64_t chunk_size = 0;
};

/// What the server says of a stored file; empty texts for what it does not say.
struct UploadResult {
  std::string etag;
  std::string fileid;
};

/// The file is written into `folder` and named there: whatever becomes of the folder's path while
/// the download runs, nothing of it lands or is removed anywhere else.
struct DownloadTarget {
  const platform::Directory& folder;
  std::string name;
  std::optional<std::int64_t> mtime;

  /// Asked for another name in the same folder each time that the last one turns out to be taken.
  std::function<std::string()> next_name;

  /// What the listing gives: a body of any other length is not this file, whatever its status.
  std::optional<std::uint64_t> size;

  /// Fails when the whole body, still under its temporary name, is not the file's content. It is
  /// given the copy opened through the folder, and its path for messages. Such a copy is fetched
  /// once more; when that one fails too, it takes no name and this is the failure.
  std::function<EngineResult<void>(platform::File& copy, const platform::Path& shown)> prove;

  /// Ends the download with `Cancelled` between two blocks of its body.
  std::stop_token stop;

  /// Where the file is meant to go, for messages and records.
  [[nodiscard]] platform::Path path() const { return folder.path() / name; }
};

/// A download may last as long as its body keeps coming.
struct DownloadLimits {
  std::chrono::milliseconds head{std::chrono::seconds(120)};   ///< Up to the answer's head.
  std::chrono::milliseconds stall{std::chrono::seconds(180)};  ///< Without a byte of the body.
};

struct Downloaded {
  platform::Path path;  ///< For messages and records.
  std::string name;     ///< In the target's folder.
  std::uint64_t bytes = 0;
};

}  // namespace nimbrale

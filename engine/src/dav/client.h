#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "base/src/clock.h"
#include "engine/src/dav/account.h"
#include "engine/src/dav/account_info.h"
#include "engine/src/dav/entry.h"
#include "engine/src/dav/login_flow.h"
#include "engine/src/dav/transfer.h"
#include "engine/src/error.h"
#include "engine/src/paths.h"

namespace nimbrale {

/// A tree as a check reads it. A sub-folder whose listing the server fails, while it answers about
/// the root, is left out with all below it, and named here with the failure.
struct RemoteSurvey {
  RemoteTree tree;
  std::map<std::string, EngineError, std::less<>> unreadable;
};

/// The user agent of this computer.
std::string client_name(std::string_view computer);

/// Every exchange with the cloud for one account. Calls block, retry what may pass, and may come
/// from several threads at once. Each `rel` is relative to the user's files on the server.
class DavClient {
 public:
  /// Asks nothing of the server. The clock must outlive the client.
  static EngineResult<DavClient> create(Account account, std::string_view user_agent, Clock& clock,
                                        DownloadLimits download_limits = {});

  /// Asks the server for the user's identifier.
  static EngineResult<DavClient> connect(const Credentials& credentials,
                                         std::string_view user_agent, Clock& clock);

  DavClient(DavClient&&) noexcept;
  DavClient& operator=(DavClient&&) noexcept;
  ~DavClient();

  [[nodiscard]] const std::string& user_id() const;
  [[nodiscard]] std::string file_url(std::string_view rel) const;

  /// The address of a listed item.
  [[nodiscard]] std::string href_url(std::string_view href) const;

  /// None when the server has no such item.
  EngineResult<std::optional<std::vector<DavEntry>>> propfind(const std::string& url, Depth depth);

  /// Asks about the item alone, once, without trying again: the cheapest way to learn whether the
  /// server answers. An item that is not there counts as an answer.
  EngineResult<void> probe(std::string_view rel);

  /// The direct children of a folder by name, never "." or ".."; none when the folder is missing.
  EngineResult<std::optional<RemoteTree>> list_children(std::string_view rel);

  /// Everything below a folder; none when the folder is missing. A sub-folder that goes during the
  /// walk is left out, as if it had gone before.
  EngineResult<std::optional<RemoteTree>> list_remote_tree(std::string_view root,
                                                           const std::stop_token& stop);

  /// The same walk, telling which sub-folders went during it.
  EngineResult<std::optional<RemoteWalk>> walk_remote_tree(std::string_view root,
                                                           const std::stop_token& stop);
  /// As `list_remote_tree`; only the root's listing failing, or the server not answering about
  /// the root any more, fails it.
  EngineResult<std::optional<RemoteSurvey>> survey_remote_tree(std::string_view root,
                                                               const std::stop_token& stop);
  EngineResult<std::vector<DavEntry>> list_trash();

  /// Newest first, the current content included.
  EngineResult<std::vector<DavEntry>> list_versions(std::string_view fileid);

  /// With its parents. Asks nothing about a folder that this client has already made or found.
  EngineResult<void> ensure_dir(std::string_view rel);

  /// For when the folder, and so all below it, may have gone from the server.
  void forget_dir(std::string_view rel);

  /// The folders that had gone from the server and that this client has made again since the last
  /// call, on its way to a file or a folder: what was sent below them is gone with them.
  RelSet take_remade_dirs();

  /// To the trash bin. An item that is not there counts as deleted.
  EngineResult<void> delete_item(std::string_view rel);

  /// A folder on the way that has gone from the server since it was made is made again, and the
  /// file sent once more; so for `upload_chunked`. Gives up with `Cancelled` between two blocks of
  /// the body once `stop` is requested.
  EngineResult<UploadResult> upload(std::string_view rel, const UploadSource& source,
                                    const std::stop_token& stop = {});

  /// `on_progress` gets the bytes covered so far after each chunk.
  EngineResult<UploadResult> upload_chunked(std::string_view rel, const UploadSource& source,
                                            const ChunkPlan& plan, const std::stop_token& stop,
                                            const std::function<void(std::uint64_t)>& on_progress);
  EngineResult<void> delete_upload(std::string_view upload_id);

  /// The SHA-256 that the server computes anew from the stored content.
  EngineResult<std::string> server_checksum(std::string_view rel);

  /// The file appears whole, flushed and dated, or not at all, and never replaces anything.
  EngineResult<Downloaded> download(const std::string& url, const DownloadTarget& target);

  /// Back to its former place, or under another name when that place is taken.
  EngineResult<void> restore_trash_item(const DavEntry& item);

  EngineResult<AccountInfo> account_info();

  /// None when the space is unlimited.
  EngineResult<std::optional<std::uint64_t>> free_space();
  EngineResult<void> post_status(std::string_view report_json);
  EngineResult<void> revoke_app_password();

 private:
  struct Parts;
  explicit DavClient(std::unique_ptr<Parts> parts);

  std::unique_ptr<Parts> parts_;
};

}  // namespace nimbrale

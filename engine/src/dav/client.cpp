/*
 * Gives the engine one object for its exchanges with an account, and hands the work on to the
 * listing, folder, upload and download code. All of these share the one `Requester` held in
 * `Parts`, which carries the connection, the account and its addresses. The client itself adds
 * three things: it learns the user identifier in `connect`, trims what a tree walk returns, and
 * sends an upload again once its missing parent folder has been remade.
 */
#include "engine/src/dav/client.h"

#include <fmt/core.h>

#include "base/src/settings.h"
#include "engine/src/dav/account_calls.h"
#include "engine/src/dav/download.h"
#include "engine/src/dav/lister.h"
#include "engine/src/dav/remote_folders.h"
#include "engine/src/dav/requester.h"
#include "engine/src/dav/uploader.h"
#include "engine/src/paths.h"

namespace nimbrale {

std::string client_name(std::string_view computer) {
  return fmt::format("Nimbrale Connecteur {} ({})", settings::kVersion, computer);
}

// Held through a pointer, so that moving a `DavClient` leaves the requester at the same address
// for the parts built on it.
struct DavClient::Parts {
  Parts(std::unique_ptr<platform::HttpClient> http, Account account, Clock& clock,
        DownloadLimits download_limits)
      : requester(std::move(http), account, clock, download_limits),
        login(std::move(account.login)) {}

  // Must stay the first member. Members are initialised in the order of their declaration: the
  // parts below need a finished requester, and `login` is moved out of the account only after the
  // requester has been given it.
  dav::Requester requester;
  // Kept beside the requester for `account_info`, which needs the login as well as the connection.
  std::string login;
  dav::Lister lister{requester};
  dav::RemoteFolders folders{requester};
  dav::Uploader uploader{requester, lister};

  /// The folders that this client remembers may have been deleted on the server since, which
  /// then answers `parent_missing`: they are made again for one more try.
  template <class Send>
  auto with_parent(std::string_view rel, int parent_missing, const Send& send) -> decltype(send()) {
    // `send` may run twice, so it must not use up what it captures.
    auto sent = send();
    const auto* http = sent ? nullptr : sent.error().template as<EngineError::Http>();
    // A success, a failure that is not an HTTP status, or another status goes back as it is, with
    // nothing remade.
    if (http == nullptr || http->status != parent_missing) return sent;
    // For a file at "a/b.txt" this remakes "a". If that fails, its error is returned in place of
    // the first one, and the file is not sent again.
    TRY(folders.remake_path(remote_parent(rel)));
    // The second answer is final, even when it is `parent_missing` again, so a folder that keeps
    // going away cannot cause a loop.
    return send();
  }
};

EngineResult<DavClient> DavClient::create(Account account, std::string_view user_agent,
                                          Clock& clock, DownloadLimits download_limits) {
  auto http = TRY(over_network(platform::build_http_client(user_agent)));
  return DavClient(
      std::make_unique<Parts>(std::move(http), std::move(account), clock, download_limits));
}

EngineResult<DavClient> DavClient::connect(const Credentials& credentials,
                                           std::string_view user_agent, Clock& clock) {
  // The identifier is still unknown and left empty, so addresses that hold it cannot be used yet.
  Account account{credentials.server, credentials.login_name, credentials.app_password, ""};
  // Takes a copy of the account, which is completed and used again below.
  const DavClient unidentified = TRY(create(account, user_agent, clock));
  account.user_id = TRY(dav::ask_user_id(unidentified.parts_->requester));
  // A second client is built because the identifier is fixed when the addresses are made. The
  // first one, with its own connection, goes at the end of this function.
  return create(std::move(account), user_agent, clock);
}

DavClient::DavClient(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}
// A client that was moved from has a null `parts_`: it may only be destroyed or assigned to, since
// the other methods dereference it. These are defaulted here because `Parts` is complete only in
// this file.
DavClient::DavClient(DavClient&&) noexcept = default;
DavClient& DavClient::operator=(DavClient&&) noexcept = default;
DavClient::~DavClient() = default;

// The reference points into what this client owns: copy the text if it must outlive the client.
const std::string& DavClient::user_id() const { return parts_->requester.addresses().user_id(); }

std::string DavClient::file_url(std::string_view rel) const {
  return parts_->requester.addresses().file(rel);
}

std::string DavClient::href_url(std::string_view href) const {
  return parts_->requester.addresses().of_href(href);
}

EngineResult<std::optional<std::vector<DavEntry>>> DavClient::propfind(const std::string& url,
                                                                       Depth depth) {
  return parts_->lister.propfind(url, depth);
}

EngineResult<void> DavClient::probe(std::string_view rel) {
  return parts_->lister.probe(file_url(rel));
}

EngineResult<std::optional<RemoteTree>> DavClient::list_children(std::string_view rel) {
  return parts_->lister.list_children(rel);
}

EngineResult<std::optional<RemoteTree>> DavClient::list_remote_tree(std::string_view root,
                                                                    const std::stop_token& stop) {
  auto walk = TRY(parts_->lister.walk_remote_tree(root, stop));
  // None means that the root itself is missing, which is not the same as an empty tree for an
  // empty folder.
  if (!walk) return std::nullopt;
  // The list of vanished folders is dropped here; `walk_remote_tree` is the call that keeps it.
  return std::move(walk->tree);
}

EngineResult<std::optional<RemoteWalk>> DavClient::walk_remote_tree(std::string_view root,
                                                                    const std::stop_token& stop) {
  return parts_->lister.walk_remote_tree(root, stop);
}

EngineResult<std::optional<RemoteSurvey>> DavClient::survey_remote_tree(
    std::string_view root, const std::stop_token& stop) {
  RemoteSurvey survey;
  // Handing over the map is what has a failing sub-folder noted in it rather than failing the
  // walk. Whatever was noted is dropped with `survey` when the root fails or is missing.
  auto walk = TRY(parts_->lister.walk_remote_tree(root, stop, &survey.unreadable));
  if (!walk) return std::nullopt;
  survey.tree = std::move(walk->tree);
  return survey;
}

EngineResult<std::vector<DavEntry>> DavClient::list_trash() { return parts_->lister.list_trash(); }

EngineResult<std::vector<DavEntry>> DavClient::list_versions(std::string_view fileid) {
  return parts_->lister.list_versions(fileid);
}

EngineResult<void> DavClient::ensure_dir(std::string_view rel) {
  return parts_->folders.ensure_dir(rel);
}

void DavClient::forget_dir(std::string_view rel) { parts_->folders.forget_dir(rel); }

RelSet DavClient::take_remade_dirs() { return parts_->folders.take_remade(); }

EngineResult<void> DavClient::delete_item(std::string_view rel) {
  return parts_->folders.delete_item(rel);
}

EngineResult<UploadResult> DavClient::upload(std::string_view rel, const UploadSource& source,
                                             const std::stop_token& stop) {
  // Here a missing parent shows as 404. The captures by reference are sound because both tries end
  // before this call returns.
  return parts_->with_parent(rel, 404, [&] { return parts_->uploader.upload(rel, source, stop); });
}

EngineResult<UploadResult> DavClient::upload_chunked(
    std::string_view rel, const UploadSource& source, const ChunkPlan& plan,
    const std::stop_token& stop, const std::function<void(std::uint64_t)>& on_progress) {
  // Here the sign is 409, so a 404 goes straight back to the caller. A second try runs the whole
  // chunked upload again, and `on_progress` may then report smaller counts than before.
  return parts_->with_parent(rel, 409, [&] {
    return parts_->uploader.upload_chunked(rel, source, plan, stop, on_progress);
  });
}

EngineResult<void> DavClient::delete_upload(std::string_view upload_id) {
  return parts_->uploader.delete_upload(upload_id);
}

EngineResult<std::string> DavClient::server_checksum(std::string_view rel) {
  return parts_->uploader.server_checksum(rel);
}

EngineResult<Downloaded> DavClient::download(const std::string& url, const DownloadTarget& target) {
  return dav::download(parts_->requester, url, target);
}

EngineResult<void> DavClient::restore_trash_item(const DavEntry& item) {
  return dav::restore_trash_item(parts_->requester, item);
}

EngineResult<AccountInfo> DavClient::account_info() {
  return dav::account_info(parts_->requester, parts_->login);
}

EngineResult<std::optional<std::uint64_t>> DavClient::free_space() {
  return dav::free_space(parts_->requester);
}

EngineResult<void> DavClient::post_status(std::string_view report_json) {
  return dav::post_status(parts_->requester, report_json);
}

EngineResult<void> DavClient::revoke_app_password() {
  return dav::revoke_app_password(parts_->requester);
}

}  // namespace nimbrale

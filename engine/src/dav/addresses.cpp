/*
 * Builds the addresses of one account by joining the server's base, a fixed service path and the
 * caller's part as text; nothing here talks to the server. The user's own collections go through
 * `in_collection`, while `ocs` calls carry no user identifier. `of_href` and `href_of` go between
 * listed paths and addresses, and both rest on the origin cut from the stored base.
 */
#include "engine/src/dav/addresses.h"

#include <fmt/core.h>

#include "base/src/text.h"
#include "engine/src/paths.h"

namespace nimbrale::dav {
namespace {

/// The scheme, host and port; empty when the text is no absolute address.
std::string_view origin_of(std::string_view url) {
  constexpr std::string_view kAfterScheme = "://";
  const std::size_t scheme_end = url.find(kAfterScheme);
  if (scheme_end == std::string_view::npos) return {};
  // The search starts past the scheme's own slashes, at index 8 for a five-letter scheme. With
  // nothing after the host it gives npos, and `substr` keeps the whole text.
  return url.substr(0, url.find_first_of("/?#", scheme_end + kAfterScheme.size()));
}

}  // namespace

// The trailing slash goes because the formats below put their own after `base_`.
Addresses::Addresses(std::string_view server, std::string user_id)
    : base_(trim_end(server, "/")), user_id_(std::move(user_id)) {}

std::string Addresses::file(std::string_view rel) const {
  return in_collection("files", normalize_remote_path(rel));
}

std::string Addresses::trash() const { return in_collection("trashbin", "trash/"); }

std::string Addresses::trash_restore(std::string_view name) const {
  return in_collection("trashbin", "restore/" + normalize_remote_path(name));
}

std::string Addresses::versions(std::string_view fileid) const {
  return in_collection("versions", fmt::format("versions/{}", fileid));
}

std::string Addresses::upload(std::string_view upload_id) const {
  return in_collection("uploads", upload_id);
}

std::string Addresses::ocs(std::string_view call) const {
  return fmt::format("{}/ocs/v2.php/{}", base_, call);
}

std::string Addresses::user_information() const { return ocs("cloud/user?format=json"); }

std::string Addresses::of_href(std::string_view href) const {
  return fmt::format("{}/{}", origin_of(base_), normalize_remote_path(href));
}

EngineResult<std::string> Addresses::href_of(std::string_view rel) const {
  const std::string_view origin = origin_of(base_);
  if (origin.empty()) return fail(EngineError::Other{"adresse du serveur non valide : " + base_});
  // `file` starts with `base_`, and so with the origin: the cut leaves the path alone, decoded as
  // `DavEntry::href` is.
  return decode_href(file(rel).substr(origin.size()));
}

std::string Addresses::in_collection(std::string_view collection, std::string_view rest) const {
  return fmt::format("{}/remote.php/dav/{}/{}/{}", base_, collection,
                     normalize_remote_path(user_id_), rest);
}

}  // namespace nimbrale::dav

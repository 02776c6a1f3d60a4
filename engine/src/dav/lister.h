#pragma once

#include <map>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "engine/src/dav/entry.h"
#include "engine/src/dav/multistatus.h"
#include "engine/src/dav/namespaces.h"
#include "engine/src/dav/requester.h"

namespace nimbrale::dav {

/// The entries that lie directly in the folder, by name. Fails unless the folder itself is listed.
EngineResult<RemoteTree> direct_children(std::string_view folder_href,
                                         std::vector<DavEntry> entries);

/// The listings behind `DavClient`, which describes each.
class Lister {
 public:
  explicit Lister(const Requester& requester) : requester_(requester) {}

  EngineResult<std::optional<std::vector<DavEntry>>> propfind(const std::string& url, Depth depth);
  EngineResult<std::optional<RemoteTree>> list_children(std::string_view rel);
  /// `unreadable`: where to leave the sub-folders whose listing fails while the root answers;
  /// none to fail the walk on them.
  EngineResult<std::optional<RemoteWalk>> walk_remote_tree(
      std::string_view root, const std::stop_token& stop,
      std::map<std::string, EngineError, std::less<>>* unreadable = nullptr);
  EngineResult<std::vector<DavEntry>> list_trash();
  EngineResult<std::vector<DavEntry>> list_versions(std::string_view fileid);
  EngineResult<void> probe(const std::string& url);

 private:
  static Request listing_request(const std::string& url, Depth depth, const Namespaces& namespaces);
  EngineResult<std::optional<Multistatus>> ask(const std::string& url, Depth depth,
                                               const Namespaces& namespaces) const;
  EngineResult<std::vector<DavEntry>> list_or_nothing(const std::string& url);

  const Requester& requester_;
  LearnedNamespaces namespaces_;
};

}  // namespace nimbrale::dav

#include "engine/src/dav/lister.h"

#include <algorithm>

#include "base/src/text.h"
#include "engine/src/paths.h"
#include "engine/src/response_text.h"

namespace nimbrale::dav {

EngineResult<RemoteTree> direct_children(std::string_view folder_href,
                                         std::vector<DavEntry> entries) {
  const std::vector<std::string_view> folder = split(folder_href, "/");
  RemoteTree children;
  bool lists_folder = false;
  for (DavEntry& entry : entries) {
    std::vector<std::string_view> segments = split(entry.href, "/");
    if (segments == folder) lists_folder = true;
    if (segments.size() != folder.size() + 1) continue;

    std::string name(segments.back());
    segments.pop_back();
    if (segments != folder || name == "." || name == "..") continue;
    children.insert_or_assign(std::move(name), std::move(entry));
  }
  // A proxy that rewrites paths must not make a full folder look empty.
  if (!lists_folder) return fail(EngineError::BadResponse{"la liste porte sur un autre dossier"});
  return children;
}

EngineResult<std::optional<std::vector<DavEntry>>> Lister::propfind(const std::string& url,
                                                                    Depth depth) {
  const Namespaces asked = namespaces_.current();
  std::optional<Multistatus> answer = TRY(ask(url, depth, asked));
  if (answer) {
    namespaces_.learn(answer->declared);
    const Namespaces known = namespaces_.current();
    if (known != asked) answer = TRY(ask(url, depth, known));
  }
  if (!answer) return std::nullopt;
  return std::move(answer->entries);
}

EngineResult<std::optional<RemoteTree>> Lister::list_children(std::string_view rel) {
  const std::string href = TRY(requester_.addresses().href_of(rel));
  auto entries = TRY(propfind(requester_.addresses().file(rel), Depth::Children));
  if (!entries) return std::nullopt;
  return TRY(direct_children(href, std::move(*entries)));
}

EngineResult<std::optional<RemoteWalk>> Lister::walk_remote_tree(
    std::string_view root, const std::stop_token& stop,
    std::map<std::string, EngineError, std::less<>>* unreadable) {
  RemoteWalk walk;
  std::vector<std::string> pending = {""};
  while (!pending.empty()) {
    if (stop.stop_requested()) return fail(EngineError::Cancelled{});
    const std::string folder = std::move(pending.back());
    pending.pop_back();

    auto listed = list_children(join_rel(root, folder));
    // A server that cannot read one folder of the tree still lists the rest of it.
    if (!listed && unreadable != nullptr && !folder.empty() && listed.error().is_server_fault() &&
        TRY(propfind(requester_.addresses().file(root), Depth::Item))) {
      unreadable->emplace(folder, std::move(listed.error()));
      continue;
    }
    std::optional<RemoteTree> children = TRY(std::move(listed));
    if (!children && folder.empty()) return std::nullopt;
    if (!children) {
      walk.vanished.push_back(folder);
      continue;
    }
    for (auto& [name, entry] : *children) {
      std::string path = join_rel(folder, name);
      if (entry.is_dir) pending.push_back(path);
      walk.tree.emplace(std::move(path), std::move(entry));
    }
  }
  return walk;
}

EngineResult<std::vector<DavEntry>> Lister::list_trash() {
  std::vector<DavEntry> items = TRY(list_or_nothing(requester_.addresses().trash()));
  std::erase_if(items, [](const DavEntry& item) { return item.trash_filename.empty(); });
  return items;
}

EngineResult<std::vector<DavEntry>> Lister::list_versions(std::string_view fileid) {
  std::vector<DavEntry> versions = TRY(list_or_nothing(requester_.addresses().versions(fileid)));
  std::erase_if(versions, [](const DavEntry& version) { return version.is_dir; });
  std::ranges::stable_sort(versions, std::greater<>(), &DavEntry::mtime);
  return versions;
}

EngineResult<void> Lister::probe(const std::string& url) {
  TRY(requester_.send_once(listing_request(url, Depth::Item, namespaces_.current())));
  return {};
}

Request Lister::listing_request(const std::string& url, Depth depth, const Namespaces& namespaces) {
  return {.method = "PROPFIND",
          .url = url,
          .label = url,
          .success = {207, 404},
          .headers = {{"Depth", depth == Depth::Item ? "0" : "1"},
                      {"Content-Type", "application/xml; charset=utf-8"}},
          .body = text_body(propfind_body(namespaces))};
}

EngineResult<std::optional<Multistatus>> Lister::ask(const std::string& url, Depth depth,
                                                     const Namespaces& namespaces) const {
  const Response response =
      TRY(requester_.send_with_retry(listing_request(url, depth, namespaces)));
  if (response->status() == 404) return std::nullopt;
  const std::string document = TRY(over_network(read_text(*response)));
  return TRY(parse_multistatus(document));
}

EngineResult<std::vector<DavEntry>> Lister::list_or_nothing(const std::string& url) {
  auto entries = TRY(propfind(url, Depth::Children));
  return std::move(entries).value_or(std::vector<DavEntry>{});
}

}  // namespace nimbrale::dav

#include "base/src/text.h"
#include "devserver/src/dav/dav.h"

namespace nimbrale::devserver {
namespace {

Outcome<const Node*> find_file(const Holdings& holdings, std::string_view id) {
  // Text that is no number is looked up as id 0, which counts on no file having that id.
  const Node* node = holdings.files.find_by_id(parse_integer<std::uint64_t>(id).value_or(0));
  if (node == nullptr || node->is_folder()) return not_found();
  return node;
}

Outcome<Response> list(const DavCall& call, std::string_view file_id) {
  Multistatus answer = TRY(Multistatus::for_request(call.request, call.body));
  const auto holdings = call.space.access();
  const Node* file = TRY(find_file(*holdings, file_id));
  answer.add(call.address.href(true), folder_properties());
  if (answer.wants_children()) {
    for (const auto& [mtime, content] : file->versions) {
      // The time serves as name and ETag alike, and download parses the name back into the map's
      // key.
      const std::string name = std::to_string(mtime);
      answer.add(call.address.href(false, name), file_properties(content.size(), mtime, name));
    }
  }
  return answer.response();
}

Outcome<Response> download(const DavCall& call, std::string_view file_id, std::string_view name) {
  const auto holdings = call.space.access();
  const Node* file = TRY(find_file(*holdings, file_id));
  const auto mtime = parse_integer<std::int64_t>(name);
  if (!mtime || !file->versions.contains(*mtime)) return not_found();
  // No ETag is passed, so none is sent, and a request with a non-empty If-Range gets the whole
  // version.
  return content_response(file->versions.at(*mtime), call.request);
}

}  // namespace

Outcome<Response> serve_versions(const DavCall& call) {
  const std::string& method = call.request.method;
  const auto names = split(call.address.path, "/");
  // A path of another shape is 404 whatever the method.
  if (names.size() < 2 || names[0] != "versions") return not_found();
  if (method == "PROPFIND" && names.size() == 2) return list(call, names[1]);
  if (method == "GET" && names.size() == 3) return download(call, names[1], names[2]);
  return method_not_allowed();
}

}  // namespace nimbrale::devserver

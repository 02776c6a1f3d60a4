/*
 * Answers the requests on a user's files. serve_files first refuses paths that touch a reserved
 * name, then picks a handler by method; the handlers take access to the space and work on what
 * stands at the address's path. Request bodies are read and checksums computed outside that
 * access. A missing name that looks like a partial upload gets answers of its own, which differ by
 * method.
 */
#include <fmt/core.h>

#include "base/src/encoding.h"
#include "base/src/text.h"
#include "devserver/src/dav/dav.h"
#include "devserver/src/dav/storing.h"
#include "devserver/src/store/remote_path.h"

namespace nimbrale::devserver {
namespace {

Properties listed_properties(const Node& node, const Holdings& holdings) {
  Properties properties = node_properties(node);
  if (node.is_folder()) {
    properties["d:quota-available-bytes"] = std::to_string(holdings.free_bytes());
  } else if (!node.checksum.empty()) {
    // The map holds XML content, not plain text, hence the escaping. A file without a checksum
    // gets no entry, so a request that names the property finds it reported as 404.
    properties["oc:checksums"] = "<oc:checksum>" + xml_escape(node.checksum) + "</oc:checksum>";
  }
  return properties;
}

// What the real server lists for a partial upload that it takes for a folder.
Properties phantom_properties() {
  Properties properties = folder_properties();
  properties["d:getetag"] = "";
  return properties;
}

Outcome<Response> list(const DavCall& call) {
  Multistatus answer = TRY(Multistatus::for_request(call.request, call.body));
  const auto holdings = call.space.access();
  const Node* node = holdings->files.find(call.address.path);
  // The lookup comes first, so a node that really stands under such a name is listed as what it
  // is.
  if (node == nullptr && looks_like_partial_upload(name_of(call.address.path))) {
    answer.add(call.address.href(true), phantom_properties());
    return answer.response();
  }
  if (node == nullptr) return not_found();
  answer.add(call.address.href(node->is_folder()), listed_properties(*node, *holdings));
  // Children are listed one level deep, whatever other depth was asked for.
  if (answer.wants_children()) {
    for (const auto& [name, child] : node->children) {
      answer.add(call.address.href(child->is_folder(), name), listed_properties(*child, *holdings));
    }
  }
  return answer.response();
}

Outcome<Response> make_folder(const DavCall& call) {
  const std::string& path = call.address.path;
  const auto holdings = call.space.access();
  // The order of the checks sets the status. "x.part" is answered 405 here, before check_name
  // could give its 400, while "x.filepart" passes here and does meet that 400.
  if (holdings->files.find(path) != nullptr || looks_like_partial_upload(name_of(path))) {
    return refuse(405, "Something already stands there");
  }
  if (!holdings->files.has_parent_folder(path)) return refuse(409, "The parent folder is missing");
  TRY(check_name(path));
  holdings->files.make_folder(path);
  return Response{201};
}

Outcome<Response> put(const DavCall& call) {
  // The body is received before access is taken, so it is read in full even if the parent then
  // proves to be missing.
  Content content = TRY(call.space.receive(call.body));
  const auto holdings = call.space.access();
  if (!holdings->files.has_parent_folder(call.address.path)) {
    // A PUT on "x.part/a" without a node "x.part" gives 500; below any other missing folder it
    // gives 404.
    if (looks_like_partial_upload(name_of(parent_of(call.address.path)))) {
      return refuse(500, "The parent is a partial upload");
    }
    return not_found();
  }
  return store_file(call, *holdings, call.address.path, std::move(content));
}

Outcome<const Node*> current_file(const DavCall& call, const Holdings& holdings) {
  const Node* node = holdings.files.find(call.address.path);
  if (node == nullptr && looks_like_partial_upload(name_of(call.address.path))) {
    return refuse(503, "The upload is not complete");
  }
  if (node == nullptr) return not_found();
  if (node->is_folder()) return method_not_allowed();
  return node;
}

// Access ends when this returns, so rehash can go through the content without holding it.
Outcome<Content> current_content(const DavCall& call) {
  const auto holdings = call.space.access();
  return TRY(current_file(call, *holdings))->content();
}

Outcome<Response> get(const DavCall& call) {
  const auto holdings = call.space.access();
  const Node* file = TRY(current_file(call, *holdings));
  // The quotes belong to the ETag as it is sent, and an If-Range is compared with the quoted form.
  return content_response(file->content(), call.request, fmt::format("\"{}\"", file->etag()));
}

Outcome<Response> rehash(const DavCall& call) {
  if (!equals_ignoring_ascii_case(call.request.header("X-Recalculate-Hash").value_or(""),
                                  "sha256")) {
    return refuse(400, "X-Recalculate-Hash names no known algorithm");
  }
  const Content content = TRY(current_content(call));
  const std::string checksum = TRY(content.compute_checksum());

  // The file may have been replaced while it was hashed.
  const auto holdings = call.space.access();
  // The node is looked up anew because access was given up in between. If other content stands
  // there now, its checksum is left alone, yet the answer still carries the one computed for the
  // old content.
  Node* file = holdings->files.find(call.address.path);
  if (file != nullptr && !file->is_folder() && file->content() == content)
    file->checksum = checksum;
  return Response{204, {{"OC-Checksum", checksum}}};
}

Outcome<Response> move_to_trash(const DavCall& call) {
  const auto holdings = call.space.access();
  TRY(holdings->trash.take(holdings->files, call.address.path, call.space.now()));
  return Response{204};
}

}  // namespace

Outcome<Response> serve_files(const DavCall& call) {
  const std::string& method = call.request.method;
  // This must precede the dispatch, as the handlers do not check the folders along the path. MKCOL
  // is passed on because it gets another status for the last name.
  TRY(check_path(call.address.path, method == "MKCOL"));
  if (method == "PROPFIND") return list(call);
  if (method == "MKCOL") return make_folder(call);
  if (method == "PUT") return put(call);
  if (method == "GET") return get(call);
  if (method == "PATCH") return rehash(call);
  if (method == "DELETE") return move_to_trash(call);
  return method_not_allowed();
}

}  // namespace nimbrale::devserver

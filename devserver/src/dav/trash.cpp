/*
 * Lists the trash and restores items from it. Below "trash" an item is addressed by its key in the
 * bin, while "restore" serves only as the target of a MOVE.
 */
#include "base/src/encoding.h"
#include "devserver/src/dav/dav.h"
#include "devserver/src/store/remote_path.h"

namespace nimbrale::devserver {
namespace {

Properties item_properties(const TrashBin::Item& item) {
  Properties properties = node_properties(*item.node);
  // The shown name comes from the original location, whereas the href in list uses the bin's key.
  properties["nc:trashbin-filename"] = xml_escape(name_of(item.location));
  properties["nc:trashbin-original-location"] = xml_escape(item.location);
  properties["nc:trashbin-deletion-time"] = std::to_string(item.deleted_at);
  return properties;
}

Outcome<Response> list(const DavCall& call) {
  Multistatus answer = TRY(Multistatus::for_request(call.request, call.body));
  answer.add(call.address.href(true), folder_properties());
  // The trash folder itself is listed without a look at the holdings, so it is there even when
  // empty.
  if (answer.wants_children()) {
    const auto holdings = call.space.access();
    for (const auto& [name, item] : holdings->trash.items()) {
      answer.add(call.address.href(item.node->is_folder(), name), item_properties(item));
    }
  }
  return answer.response();
}

Outcome<Response> restore(const DavCall& call) {
  const std::string target = TRY(call.address.destination(call.request, "trashbin"));
  // Only the target's parent counts. Moving "trash/a" to "restore/b" restores "a", and the name
  // "b" has no effect.
  if (parent_of(target) != "restore") return refuse(403, "An item can only be restored");
  const auto holdings = call.space.access();
  TRY(holdings->trash.restore(holdings->files, name_of(call.address.path)));
  return Response{201};
}

}  // namespace

Outcome<Response> serve_trash(const DavCall& call) {
  const std::string& method = call.request.method;
  if (method == "PROPFIND" && call.address.path == "trash") return list(call);
  if (method == "MOVE" && parent_of(call.address.path) == "trash") return restore(call);
  return method_not_allowed();
}

}  // namespace nimbrale::devserver

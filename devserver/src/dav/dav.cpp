#include "devserver/src/dav/dav.h"

namespace nimbrale::devserver {

Properties node_properties(const Node& node) {
  Properties properties =
      node.is_folder() ? folder_properties() : file_properties(node.size, node.mtime, node.etag());
  properties["oc:fileid"] = std::to_string(node.id);
  properties["oc:size"] = std::to_string(node.size);
  if (node.is_folder()) {
    properties["d:getlastmodified"] = http_date(node.mtime);
    properties["d:getetag"] = etag_property(node.etag());
  }
  return properties;
}

Response content_response(const Content& content) {
  return {200, {{"Content-Type", "application/octet-stream"}}, content.size(), content.open()};
}

}  // namespace nimbrale::devserver

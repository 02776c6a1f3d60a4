#pragma once

#include <string>
#include <string_view>

#include "devserver/src/message.h"
#include "devserver/src/outcome.h"

namespace nimbrale::devserver {

/// "<root>/<area>/<user>/<path>", decoded.
struct DavAddress {
  std::string root;  ///< "<base path>/remote.php/dav"
  std::string area;  ///< "files", "uploads", "versions" or "trashbin".
  std::string user;
  std::string path;  ///< A remote path; may be empty.

  static Outcome<DavAddress> parse(const std::string& root, std::string_view decoded_path);

  /// The path that the request's Destination header names in an area of the same user.
  [[nodiscard]] Outcome<std::string> destination(const Request& request,
                                                 std::string_view expected_area) const;

  /// The href of this address, or of its child.
  [[nodiscard]] std::string href(bool is_folder, std::string_view child = "") const;
};

}  // namespace nimbrale::devserver

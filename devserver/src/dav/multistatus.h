/*
 * Collects the answer to a PROPFIND: for_request comes first and fixes what is asked for, then add
 * takes the items one by one, and response closes the document.
 */
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "devserver/src/dav/properties.h"
#include "devserver/src/http/response.h"

namespace nimbrale::devserver {

/// An item's properties: qualified name -> XML content.
using Properties = std::map<std::string_view, std::string>;

// The map's keys are views, so names added later must outlive it, as literals do.
Properties folder_properties();
Properties file_properties(std::uint64_t size, std::int64_t mtime, std::string_view etag);
std::string etag_property(std::string_view etag);
std::string http_date(std::int64_t unix_secs);

/// The answer to one PROPFIND.
class Multistatus {
 public:
  static Outcome<Multistatus> for_request(const Request& request, const ByteSource& body);

  [[nodiscard]] bool wants_children() const { return wants_children_; }
  void add(std::string_view href, const Properties& properties);
  [[nodiscard]] Response response() const;

 private:
  struct Asked {
    std::string qualified_name;
    std::string empty_element;
  };

  // Empty when the request named no property.
  std::vector<Asked> asked_;
  bool wants_children_ = false;
  // Finished response elements, still without the enclosing d:multistatus.
  std::string responses_;
};

}  // namespace nimbrale::devserver

#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "base/src/result.h"

namespace nimbrale::dav {

struct XmlTag {
  std::string_view name;  ///< Without its prefix.
  std::map<std::string_view, std::string, std::less<>> attributes;
  bool self_closing = false;  ///< No end follows.
};

/// Gets a document's content in order, references resolved.
class XmlVisitor {
 public:
  virtual ~XmlVisitor() = default;
  virtual void start(const XmlTag& tag) = 0;

  /// `text` is what stands between this end tag and the start or end tag before it.
  virtual void end(std::string_view text) = 0;
};

/// Fails unless the UTF-8 document is whole and well formed. No entity is ever fetched or
/// expanded: a reference that is neither predefined nor a valid character reads as "?".
TextResult<void> read_xml(std::string_view document, XmlVisitor& visitor);

}  // namespace nimbrale::dav

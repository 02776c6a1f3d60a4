/*
 * Reads the property names out of a PROPFIND body with Expat and maps namespace URIs to the
 * server's own prefixes. While the parser runs, its callbacks reach a PropfindReader through the
 * user data pointer; it keeps the stack of open elements and collects the names found directly
 * inside the prop element.
 */
#include "devserver/src/dav/properties.h"

#include <expat.h>
#include <fmt/core.h>

#include <memory>

namespace nimbrale::devserver {
namespace {

/// Expat joins a namespace and a local name with this.
constexpr char kSeparator = '\n';

struct PropfindReader {
  std::vector<std::string> open_elements;
  std::vector<PropertyName> asked;

  void start(const std::string& name) {
    // The stack is compared before the new element is pushed, so it holds only the ancestors.
    // Elements nested deeper, or outside prop, are passed over.
    if (open_elements == std::vector<std::string>{"DAV:\npropfind", "DAV:\nprop"}) {
      // "DAV:\ngetetag" splits into "DAV:" and "getetag"; a name in no namespace comes without the
      // separator.
      const std::size_t separator = name.rfind(kSeparator);
      asked.push_back(separator == std::string::npos
                          ? PropertyName{"", name}
                          : PropertyName{name.substr(0, separator), name.substr(separator + 1)});
    }
    open_elements.push_back(name);
  }
};

}  // namespace

std::string namespace_declarations() {
  std::string text;
  for (const auto& [prefix, uri] : kNamespaces) {
    text += fmt::format(R"( xmlns:{}="{}")", prefix, uri);
  }
  return text;
}

std::string PropertyName::qualified() const {
  for (const XmlNamespace& known : kNamespaces) {
    if (known.uri == uri) return fmt::format("{}:{}", known.prefix, local);
  }
  return "";
}

Outcome<std::vector<PropertyName>> parse_propfind(std::string_view body) {
  PropfindReader reader;
  // Expat would report an empty document as an error, but here it asks for everything.
  if (body.empty()) return reader.asked;

  const std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(
      XML_ParserCreateNS(nullptr, kSeparator), &XML_ParserFree);
  XML_SetUserData(parser.get(), &reader);
  XML_SetElementHandler(
      parser.get(),
      [](void* self, const char* name, const char**) {
        static_cast<PropfindReader*>(self)->start(name);
      },
      [](void* self, const char*) {
        static_cast<PropfindReader*>(self)->open_elements.pop_back();
      });
  if (XML_Parse(parser.get(), body.data(), static_cast<int>(body.size()), 1) != XML_STATUS_OK) {
    return refuse(400, XML_ErrorString(XML_GetErrorCode(parser.get())));
  }
  return std::move(reader.asked);
}

}  // namespace nimbrale::devserver

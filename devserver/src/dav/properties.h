#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "devserver/src/outcome.h"

namespace nimbrale::devserver {

struct XmlNamespace {
  std::string_view prefix;
  std::string_view uri;
};

inline constexpr XmlNamespace kNamespaces[] = {
    {"d", "DAV:"},
    {"s", "http://devserver.example/ns/errors"},
    {"oc", "http://devserver.example/ns/files"},
    {"nc", "http://devserver.example/ns/extras"},
};

/// The attributes that declare `kNamespaces`, each after a blank.
std::string namespace_declarations();

struct PropertyName {
  std::string uri;
  std::string local;

  /// "oc:fileid", with the server's prefix; empty in a namespace that the server does not know.
  [[nodiscard]] std::string qualified() const;
};

/// The properties that a PROPFIND body asks for. None stands for all.
Outcome<std::vector<PropertyName>> parse_propfind(std::string_view body);

}  // namespace nimbrale::devserver

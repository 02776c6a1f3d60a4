#pragma once

#include <string>

#include "base/src/guarded.h"

namespace nimbrale::dav {

/// The URIs behind the two prefixes of the server's own properties.
struct Namespaces {
  std::string oc;
  std::string nc;

  friend bool operator==(const Namespaces&, const Namespaces&) = default;
};

/// The server answers a property only when it is asked for in the server's namespace, which it
/// declares in every listing. Until one has come, URIs of our own stand in. Safe from any thread.
class LearnedNamespaces {
 public:
  [[nodiscard]] Namespaces current() const;

  /// The first URI that is declared for a prefix stays for good. An empty one says nothing.
  void learn(const Namespaces& declared);

 private:
  Guarded<Namespaces> learned_;
};

}  // namespace nimbrale::dav

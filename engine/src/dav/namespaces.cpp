#include "engine/src/dav/namespaces.h"

namespace nimbrale::dav {
namespace {

constexpr const char* kOwnOc = "urn:nimbrale:properties:files";
constexpr const char* kOwnNc = "urn:nimbrale:properties:trash";

}  // namespace

Namespaces LearnedNamespaces::current() const {
  Namespaces namespaces = learned_.copy();
  if (namespaces.oc.empty()) namespaces.oc = kOwnOc;
  if (namespaces.nc.empty()) namespaces.nc = kOwnNc;
  return namespaces;
}

void LearnedNamespaces::learn(const Namespaces& declared) {
  const auto learned = learned_.access();
  if (learned->oc.empty() && declared.oc != kOwnOc) learned->oc = declared.oc;
  if (learned->nc.empty() && declared.nc != kOwnNc) learned->nc = declared.nc;
}

}  // namespace nimbrale::dav

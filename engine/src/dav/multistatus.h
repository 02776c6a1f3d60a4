#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/src/dav/entry.h"
#include "engine/src/dav/namespaces.h"
#include "engine/src/error.h"

// The two documents of a PROPFIND exchange.
namespace nimbrale::dav {

/// Asks for every property that a `DavEntry` holds.
std::string propfind_body(const Namespaces& namespaces);

struct Multistatus {
  std::vector<DavEntry> entries;  ///< In document order.
  Namespaces declared;            ///< On the root element; empty texts for what it leaves out.
};

/// Takes any bytes. What is not a whole multistatus document is `BadResponse`, never a short
/// listing: a file missing from a listing is a file believed lost.
EngineResult<Multistatus> parse_multistatus(std::string_view document);

}  // namespace nimbrale::dav

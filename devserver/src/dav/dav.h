#pragma once

#include "devserver/src/dav/address.h"
#include "devserver/src/dav/multistatus.h"
#include "devserver/src/http/response.h"
#include "devserver/src/store/space.h"

namespace nimbrale::devserver {

/// An authorised WebDAV request.
struct DavCall {
  const Request& request;
  const ByteSource& body;
  DavAddress address;
  Space& space;
};

// One function for each area.
Outcome<Response> serve_files(const DavCall& call);
Outcome<Response> serve_uploads(const DavCall& call);
Outcome<Response> serve_versions(const DavCall& call);
Outcome<Response> serve_trash(const DavCall& call);

// What the areas share.
Properties node_properties(const Node& node);
/// All of it, or from the byte that a `Range: bytes=N-` asks for. `etag`, when given, is sent and
/// must match an `If-Range` for the range to be granted.
Response content_response(const Content& content, const Request& request,
                          std::string_view etag = {});

}  // namespace nimbrale::devserver

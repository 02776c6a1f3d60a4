#pragma once

#include <cstdint>
#include <string_view>

#include "devserver/src/dav/dav.h"

// The rules by which a file is stored, whether it came whole or in chunks.
namespace nimbrale::devserver {

/// For a name that is refused wherever it stands.
Outcome<void> check_name(std::string_view path);

/// A request below or on ".htaccess", in any letter case, fails as on the real server.
Outcome<void> check_path(std::string_view path, bool is_mkcol);

/// The server takes a missing name that ends in ".part" for one of its own partial uploads, which
/// then seems to be there, yet can hold nothing.
bool looks_like_partial_upload(std::string_view name);

/// A file that is replaced gives its own bytes back first.
Outcome<void> check_room(const Holdings& holdings, std::string_view path, std::uint64_t size);

/// Stores the content with the time and the checksum of the request's headers, and answers 201
/// for a new file or 204. The parent must be a folder.
Outcome<Response> store_file(const DavCall& call, Holdings& holdings, std::string_view path,
                             Content content);

}  // namespace nimbrale::devserver

#pragma once

#include <map>
#include <string>
#include <string_view>

#include "devserver/src/device.h"
#include "tests/support/temp_dir.h"

// A tree on the disk and one on the server in the same form, short enough to print.
namespace nimbrale {

/// Relative path -> SHA-256 of a file. A folder is its path followed by "/".
using Digests = std::map<std::string, std::string>;

Digests digests(const TempDir& disk, std::string_view folder);
Digests digests(const devserver::Device& server, std::string_view folder);

}  // namespace nimbrale

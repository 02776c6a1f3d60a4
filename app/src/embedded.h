#pragma once

#include <map>
#include <string_view>

// The files that the build puts into the program; see app/embed.cmake.
namespace nimbrale::embedded {

/// Name -> content.
using Files = std::map<std::string_view, std::string_view>;

/// The folder ui/, as "/index.html" and so on; each content is a Brotli stream.
Files page_files();

/// "/ok.png", "/sync.png", "/warn.png" and "/default.png".
Files tray_images();

}  // namespace nimbrale::embedded

#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/src/dav/client.h"
#include "engine/src/index/rows.h"

// Finding on the server what a request names.
namespace nimbrale {

EngineError not_on_server(std::string_view rel);

/// A file whose copy, received twice, is not the content that the server stored it with: the copy
/// itself is damaged, and only an earlier version can be restored.
EngineError damaged_copy(std::string_view rel);
bool is_damaged_copy(const EngineError& error);

/// An item of the trash bin that has left it, or never was in it.
EngineError not_in_trash();
bool is_not_in_trash(const EngineError& error);

/// The current copy of a file or folder, if the server has one.
EngineResult<std::optional<DavEntry>> look_up_remote(DavClient& cloud, const Folder& folder,
                                                     std::string_view rel);

/// The current copy of a file or folder.
EngineResult<DavEntry> find_remote(DavClient& cloud, const Folder& folder, std::string_view rel);

/// Newest first, without the current content.
EngineResult<std::vector<DavEntry>> list_file_versions(DavClient& cloud, const Folder& folder,
                                                       std::string_view rel);

/// Where in the folder an item of the trash bin was; none when it came from elsewhere.
std::optional<std::string> former_rel(const Folder& folder, const DavEntry& item);

/// The identifier of a version or of an item of the trash bin.
std::string_view item_id(const DavEntry& item);

}  // namespace nimbrale

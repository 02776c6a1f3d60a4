#pragma once

#include <functional>
#include <set>
#include <string>
#include <string_view>

#include "engine/src/error.h"
#include "platform/src/system/path.h"

// A `rel` is a path in NFC with "/" between its segments, relative to a protected folder or to the
// user's files on the server. The empty text is that root. Comparisons go byte for byte.
namespace nimbrale {

using RelSet = std::set<std::string, std::less<>>;

/// Slashes at the ends of either part are dropped.
std::string join_rel(std::string_view a, std::string_view b);

/// What precedes the last "/"; empty when there is none.
std::string_view remote_parent(std::string_view rel);

/// What follows the last "/".
std::string_view rel_name(std::string_view rel);

/// As `rel_name`, once trailing slashes are dropped.
std::string_view last_segment(std::string_view path);

/// Whether `rel` is `prefix` or lies below it.
bool rel_is_within(std::string_view rel, std::string_view prefix);

/// Whether `rel` is, or lies below, a member of `roots`. Costs one lookup per segment.
bool rel_is_within_any(std::string_view rel, const RelSet& roots);

/// Refuses a "." or ".." segment, which would name something else than it seems to.
EngineResult<void> check_rel(std::string_view rel);

/// The only way from a `rel` to a local path: a segment that is no plain name is refused, so the
/// result never leaves `root`.
EngineResult<platform::Path> local_path_of(const platform::Path& root, std::string_view rel);

EngineError unsupported_name(std::string_view rel);

/// Percent-encoded segment by segment, without empty segments.
std::string normalize_remote_path(std::string_view path);

/// Percent-decoded, valid UTF-8, NFC.
std::string decode_href(std::string_view href);

}  // namespace nimbrale

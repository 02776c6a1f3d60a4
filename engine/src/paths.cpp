/*
 * Splits, joins and compares paths as plain text, and converts them to local paths and to and from
 * percent-encoding. No state is kept; `remote_parent` and `rel_name` return views into their
 * argument, which must outlive them.
 */
#include "engine/src/paths.h"

#include <fmt/core.h>

#include "base/src/encoding.h"
#include "base/src/text.h"
#include "base/src/unicode.h"

namespace nimbrale {

std::string join_rel(std::string_view a, std::string_view b) {
  a = trim(a, "/");
  b = trim(b, "/");
  std::string joined;
  joined.reserve(a.size() + 1 + b.size());
  joined += a;
  // An empty part adds no slash: joining the root "" with "a/" gives "a".
  if (!a.empty() && !b.empty()) joined += '/';
  joined += b;
  return joined;
}

std::string_view remote_parent(std::string_view rel) {
  const std::size_t slash = rel.rfind('/');
  return rel.substr(0, slash == std::string_view::npos ? 0 : slash);
}

std::string_view rel_name(std::string_view rel) {
  const std::size_t slash = rel.rfind('/');
  return slash == std::string_view::npos ? rel : rel.substr(slash + 1);
}

std::string_view last_segment(std::string_view path) { return rel_name(trim_end(path, "/")); }

bool rel_is_within(std::string_view rel, std::string_view prefix) {
  if (prefix.empty() || rel == prefix) return true;
  // `rel` is longer than `prefix` here, so the index is in range. The slash test keeps "photos2"
  // out of "photos".
  return rel.starts_with(prefix) && rel[prefix.size()] == '/';
}

bool rel_is_within_any(std::string_view rel, const RelSet& roots) {
  if (roots.empty()) return false;
  // For "a/b" this looks up "a/b", "a", then "", so a root of "" matches everything.
  for (; !roots.contains(rel); rel = remote_parent(rel)) {
    if (rel.empty()) return false;
  }
  return true;
}

EngineResult<void> check_rel(std::string_view rel) {
  for (const std::string_view segment : split(rel, "/")) {
    if (segment == "." || segment == "..") return fail(unsupported_name(rel));
  }
  return {};
}

EngineResult<platform::Path> local_path_of(const platform::Path& root, std::string_view rel) {
  platform::Path path = root;
  for (const std::string_view segment : split(rel, "/")) {
    // Windows reads a backslash as a separator, which would split one segment into two.
    if (!platform::is_plain_name(segment) || segment.find('\\') != std::string_view::npos) {
      return fail(unsupported_name(rel));
    }
    path = path / segment;
  }
  return path;
}

EngineError unsupported_name(std::string_view rel) {
  return EngineError::Other{fmt::format("« {} » : nom non pris en charge", rel)};
}

std::string normalize_remote_path(std::string_view path) {
  std::string encoded;
  for (const std::string_view segment : split(path, "/")) {
    if (!encoded.empty()) encoded += '/';
    encoded += percent_encode(segment, "-._~");
  }
  return encoded;
}

// Decoding comes first, as escaped bytes can't be composed.
std::string decode_href(std::string_view href) { return normalize_nfc(percent_decode(href)); }

}  // namespace nimbrale

/*
 * Splits paths into a root and names, and builds parents, last names and comparisons on that
 * split. `parts_of` asks `path_syntax` where the root ends, and `names_below` then matches two
 * paths name by name. Equality is the case where nothing remains after the match. `..` is compared
 * like an ordinary name and never resolved.
 */
#include "platform/src/system/path.h"

#include <algorithm>

#include "base/src/text.h"
#include "base/src/unicode.h"
#include "platform/src/system/path_syntax.h"

namespace nimbrale::platform {
namespace {

using path_syntax::kSeparators;

struct Parts {
  std::string_view root;
  std::string_view names;  ///< Without separators at the end.
};

// On Linux, `/a/b/` gives the root `/` and the names `a/b`. Both are views into the argument,
// which must outlive them.
Parts parts_of(std::string_view path) {
  const std::size_t length = path_syntax::root_length(path);
  return {path.substr(0, length), trim_end(path.substr(length), kSeparators)};
}

std::string_view last_name(std::string_view names) {
  const std::size_t separator = names.find_last_of(kSeparators);
  return separator == std::string_view::npos ? names : names.substr(separator + 1);
}

template <class SameRoot, class SameName>
std::optional<std::vector<std::string_view>> names_below(const Path& path, const Path& ancestor,
                                                         SameRoot same_root, SameName same_name) {
  const Parts own = parts_of(path.bytes());
  const Parts other = parts_of(ancestor.bytes());
  if (!same_root(own.root, other.root)) return std::nullopt;
  auto names = split(own.names, kSeparators);
  const auto prefix = split(other.names, kSeparators);
  // Compares whole names, so `/data2` is not below `/data`. The search stops at the end of the
  // shorter list; if names of the ancestor are left over, this path is not below it.
  const auto parting =
      std::mismatch(prefix.begin(), prefix.end(), names.begin(), names.end(), same_name);
  if (parting.first != prefix.end()) return std::nullopt;
  // Drops the matched names: `/a/b/c` below `/a` leaves `b` and `c`.
  names.erase(names.begin(), parting.second);
  return names;
}

}  // namespace

std::string Path::display() const { return lossy_utf8(bytes_); }

Path Path::operator/(std::string_view name) const {
  std::string joined;
  joined.reserve(bytes_.size() + 1 + name.size());
  joined += bytes_;
  // `/` joined with `a` gives `/a`, not `//a`. An empty path adds no separator, which would turn
  // the relative `a` into an absolute path.
  if (!empty() && kSeparators.find(bytes_.back()) == std::string_view::npos) {
    joined += kSeparators.front();
  }
  joined += name;
  return Path(std::move(joined));
}

std::optional<Path> Path::parent() const {
  auto [root, names] = parts_of(bytes_);
  if (names.empty()) return std::nullopt;
  // For `/a/b/`, the names `a/b` lose `b`, then the separator, and the result is `/a`. For `/a`
  // nothing but the root remains.
  names.remove_suffix(last_name(names).size());
  return Path(bytes_.substr(0, root.size() + trim_end(names, kSeparators).size()));
}

std::string_view Path::file_name() const { return last_name(parts_of(bytes_).names); }

std::optional<std::vector<std::string_view>> Path::below(const Path& ancestor) const {
  return names_below(
      *this, ancestor,
      [](std::string_view a, std::string_view b) {
        return path_syntax::normal_root(a) == path_syntax::normal_root(b);
      },
      std::equal_to());
}

std::optional<std::vector<std::string_view>> Path::below_for_system(const Path& ancestor) const {
  return names_below(*this, ancestor, path_syntax::same_root, path_syntax::same_name);
}

bool operator==(const Path& a, const Path& b) {
  // `/a/` equals `/a`, but the relative `a` does not, as its root is empty.
  const auto rest = a.below(b);
  return rest && rest->empty();
}

bool is_plain_name(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         std::all_of(name.begin(), name.end(), path_syntax::is_allowed_in_name);
}

}  // namespace nimbrale::platform

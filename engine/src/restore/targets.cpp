/*
 * Finds or makes the place on disk of each part of a restored item. open_root must succeed before
 * the methods that reach the disk through root_. place_of and make_directory check the whole path
 * first, then go through open_levels, which walks down from handle to handle and keeps the current
 * branch open in chain_. At each level child_on_disk prefers a spelling that is already there, so
 * that no second folder appears beside it.
 */
#include "engine/src/restore/targets.h"

#include <algorithm>

#include "base/src/text.h"
#include "base/src/unicode.h"
#include "engine/src/paths.h"
#include "platform/src/system/file_system.h"

namespace nimbrale {
namespace {

using platform::Directory;
using platform::Path;
using Kind = platform::SystemError::Kind;

// The missing parents are made by path: they lie outside what is restored into. The folder itself
// is made from its parent's handle, so that it is the one opened.
platform::SystemResult<Directory> make_root(const Path& root) {
  const auto parent = root.parent();
  if (!parent) return Directory::open(root);
  TRY(platform::create_directories(*parent));
  const Directory above = TRY(Directory::open(*parent));
  return above.open_or_create_directory(root.file_name());
}

}  // namespace

// For the rel a/b/plan.pdf, a restore in place keeps the whole path under the local folder, while
// a destination gets plan.pdf directly.
RestoreTargets::RestoreTargets(const Folder& folder, std::string_view rel, const Destination& dest)
    : root_path_(dest.value_or(folder.local_path)), item_(dest ? last_segment(rel) : rel) {}

EngineResult<void> RestoreTargets::check_name() const {
  TRY(local_path_of(root_path_, normalize_nfc(item_)));
  return {};
}

EngineResult<void> RestoreTargets::open_root() {
  auto root = Directory::open(root_path_);
  // Only a missing root is made; any other error, such as a denied access, is returned.
  if (!root && root.error().kind == Kind::NotFound) root = make_root(root_path_);
  root_.emplace(TRY(io_at(root_path_, std::move(root))));
  chain_.clear();
  return {};
}

bool RestoreTargets::root_is_empty() const {
  bool found = false;
  std::ignore = root_->list([&](std::string_view, const auto&) { found = true; });
  return !found;
}

EngineResult<RestoreTargets::Place> RestoreTargets::place_of(std::string_view sub) {
  const std::string rel = normalize_nfc(join_rel(item_, sub));
  TRY(local_path_of(root_path_, rel));
  const std::vector<std::string_view> names = split(rel, "/");
  // An empty rel names no child, and names.size() - 1 would wrap round.
  if (names.empty()) return fail(unsupported_name(rel));
  // Only the parents are opened or made: a and b for a/b/plan.pdf.
  const Directory& folder = *TRY(open_levels(rel, names, names.size() - 1));
  std::string name = child_on_disk(folder, names.back());
  Path path = folder.path() / name;
  return Place{folder, std::move(name), std::move(path)};
}

EngineResult<void> RestoreTargets::make_directory(std::string_view sub) {
  const std::string rel = normalize_nfc(join_rel(item_, sub));
  TRY(local_path_of(root_path_, rel));
  const std::vector<std::string_view> names = split(rel, "/");
  TRY(open_levels(rel, names, names.size()));
  return {};
}

// What the chain already holds is kept; each folder below is opened or made from its parent.
EngineResult<const Directory*> RestoreTargets::open_levels(
    const std::string& rel, const std::vector<std::string_view>& names, std::size_t depth) {
  // With a and b open, a request for a/c/d at depth 3 keeps a, drops b, then opens c and d.
  std::size_t kept = 0;
  while (kept < chain_.size() && kept < depth && chain_[kept].name == names[kept]) ++kept;
  chain_.erase(chain_.begin() + static_cast<std::ptrdiff_t>(kept), chain_.end());
  while (chain_.size() < depth) {
    const Directory& parent = chain_.empty() ? *root_ : chain_.back().directory;
    const std::string_view wanted = names[chain_.size()];
    const std::string name = child_on_disk(parent, wanted);
    auto opened = parent.open_or_create_directory(name);
    if (!opened && opened.error().kind == Kind::Link) return fail(unsupported_name(rel));
    // The wanted name is stored, not the spelling on disk, since the next call compares it with
    // normalized names.
    chain_.push_back({std::string(wanted), TRY(io_at(parent.path() / name, std::move(opened)))});
  }
  // This points into chain_ or root_, so it holds only until the next call.
  return chain_.empty() ? &*root_ : &chain_.back().directory;
}

std::string RestoreTargets::child_on_disk(const Directory& directory, std::string_view name) {
  const Spellings& spellings = other_spellings_in(directory);
  const auto other = spellings.find(name);
  // An exact match wins; the other spelling serves only where the normalized name is absent.
  if (other == spellings.end() || directory.child_info(name)) return std::string(name);
  return other->second;
}

// Each directory is listed once. Of several spellings the first in byte order wins, as in the scan.
const RestoreTargets::Spellings& RestoreTargets::other_spellings_in(const Directory& directory) {
  const auto [slot, is_new] = listed_.try_emplace(directory.path().bytes());
  Spellings& spellings = slot->second;
  if (!is_new) return spellings;

  std::ignore = directory.list([&](std::string_view name, const auto& /*info*/) {
    std::string normal = normalize_nfc(name);
    // Only names that normalization changes are recorded: a decomposed é is found under the
    // composed one.
    if (normal == name || !is_valid_utf8(name)) return;
    std::string& best = spellings[std::move(normal)];
    if (best.empty() || name < best) best = name;
  });
  return spellings;
}

}  // namespace nimbrale

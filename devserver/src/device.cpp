/*
 * Works on a space directly, without WebDAV requests. Methods that are given a path turn it into a
 * remote one, take access to the space and use the holdings as the request handlers do. Where a
 * reader finds nothing, it returns an empty result, while a writer that cannot do its work throws
 * std::runtime_error; or_throw makes that exception out of a failed Outcome.
 */
#include "devserver/src/device.h"

#include <fmt/core.h>

#include <stdexcept>

#include "devserver/src/store/remote_path.h"
#include "devserver/src/store/space.h"

namespace nimbrale::devserver {
namespace {

template <class T>
T or_throw(Outcome<T> outcome, std::string_view path) {
  if (!outcome) throw std::runtime_error(fmt::format("{}: {}", path, outcome.error().message));
  // An Outcome<void> holds no value to move out, so this line is compiled only for other types.
  if constexpr (!std::is_void_v<T>) return std::move(*outcome);
}

FileInfo describe(const Node& node) {
  return {node.id, node.is_folder(), node.size, node.mtime, node.checksum};
}

std::string bytes_of(const Node& file, std::string_view path) {
  return or_throw(read_all(file.content().open()), path);
}

// Walks the tree depth first. Folders are entered with the kFolder mark and files with their
// bytes; the starting folder itself gets no entry.
void collect(const Node& folder, const std::string& prefix, Snapshot& snapshot) {
  for (const auto& [name, child] : folder.children) {
    const std::string path = child_of(prefix, name);
    if (child->is_folder()) {
      snapshot.emplace(path, kFolder);
      collect(*child, path, snapshot);
    } else {
      snapshot.emplace(path, bytes_of(*child, path));
    }
  }
}

void make_folders(FileTree& files, std::string_view path) {
  // The recursion stops at the nearest node that exists, at the latest the root, and creates
  // folders on the way back. With only "a" there, "a/b/c" makes "a/b" first and then "a/b/c". A
  // file in the way throws.
  if (const Node* node = files.find(path)) {
    if (!node->is_folder()) throw std::runtime_error(fmt::format("{}: is a file", path));
    return;
  }
  make_folders(files, parent_of(path));
  files.make_folder(path);
}

}  // namespace

std::optional<FileInfo> Device::stat(std::string_view path) const {
  const auto holdings = space_->access();
  const Node* node = holdings->files.find(to_remote_path(path));
  if (node == nullptr) return std::nullopt;
  return describe(*node);
}

std::optional<std::string> Device::read(std::string_view path) const {
  const auto holdings = space_->access();
  const Node* node = holdings->files.find(to_remote_path(path));
  // A folder counts as absent here, but a file whose bytes cannot be read throws.
  if (node == nullptr || node->is_folder()) return std::nullopt;
  return bytes_of(*node, path);
}

Snapshot Device::snapshot(std::string_view folder) const {
  Snapshot snapshot;
  const auto holdings = space_->access();
  // The prefix starts empty, so the keys are relative to the folder. A missing folder gives the
  // same empty snapshot as an empty one.
  if (const Node* node = holdings->files.find(to_remote_path(folder))) collect(*node, "", snapshot);
  return snapshot;
}

std::vector<std::int64_t> Device::versions(std::string_view path) const {
  std::vector<std::int64_t> times;
  const auto holdings = space_->access();
  if (const Node* node = holdings->files.find(to_remote_path(path))) {
    for (const auto& [mtime, content] : node->versions) times.push_back(mtime);
  }
  return times;
}

std::vector<TrashInfo> Device::trash() const {
  std::vector<TrashInfo> items;
  const auto holdings = space_->access();
  for (const auto& [name, item] : holdings->trash.items()) {
    items.push_back({name, item.location, item.deleted_at, describe(*item.node)});
  }
  return items;
}

UploadListing Device::uploads() const {
  UploadListing listing;
  const auto holdings = space_->access();
  for (const auto& [id, chunks] : holdings->uploads) {
    // The entry is made before the loop, so a collection without chunks is listed too.
    auto& sizes = listing[id];
    for (const auto& [number, content] : chunks) sizes[std::to_string(number)] = content.size();
  }
  return listing;
}

void Device::put(std::string_view path, std::string_view content, const PutOptions& options) const {
  FileUpdate update;
  // Content and checksum are ready before access is taken, so a failure here leaves the tree
  // unchanged.
  update.content = or_throw(space_->receive(text_source(std::string(content))), path);
  update.mtime = options.mtime.value_or(space_->now());
  if (options.with_checksum) update.checksum = or_throw(update.content.compute_checksum(), path);

  const std::string place = to_remote_path(path);
  const auto holdings = space_->access();
  // Missing parents are made, where a PUT request would be refused. The name and quota checks of
  // store_file are not applied here either.
  make_folders(holdings->files, parent_of(place));
  const Node* node = holdings->files.find(place);
  if (node != nullptr && node->is_folder()) throw std::runtime_error(place + ": is a folder");
  holdings->files.write(place, std::move(update));
}

void Device::make_folder(std::string_view path) const {
  make_folders(space_->access()->files, to_remote_path(path));
}

void Device::remove(std::string_view path) const {
  const auto holdings = space_->access();
  or_throw(holdings->trash.take(holdings->files, to_remote_path(path), space_->now()), path);
}

void Device::empty_trash() const { space_->access()->trash = {}; }

void Device::corrupt(std::string_view path) const {
  const auto holdings = space_->access();
  Node* file = holdings->files.find(to_remote_path(path));
  if (file == nullptr || file->is_folder()) {
    throw std::runtime_error(fmt::format("{}: is no file", path));
  }
  std::string bytes = bytes_of(*file, path);
  // An empty file has no byte to change, so it gets a blank first and ends up one byte long.
  // Otherwise the length stays the same: "abc" has its byte 1 raised and becomes "acc".
  if (bytes.empty()) bytes = " ";
  ++bytes[bytes.size() / 2];
  // Unlike in put, the bytes are received while access is held, as they derive from the very node
  // that is changed.
  FileTree::tamper(*file, or_throw(space_->receive(text_source(std::move(bytes))), path));
}

void Device::set_quota(std::optional<std::uint64_t> bytes) const {
  // No value lifts the limit. A quota below what is already used removes nothing; check_room then
  // merely finds no room for more.
  space_->access()->quota = bytes;
}

}  // namespace nimbrale::devserver

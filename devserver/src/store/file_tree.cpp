/*
 * Keeps one user's files as a tree of nodes, together with an index by id. Every attach, write and
 * detach goes through record_change, which carries the new size and revision up to the root, so a
 * change deep down alters the etag of each folder above it. Nodes are owned by their parent's map;
 * parent pointers and the index only refer to them. A detached subtree keeps its ids and versions
 * and can be attached again.
 */
#include "devserver/src/store/file_tree.h"

#include <fmt/core.h>

#include "base/src/text.h"
#include "devserver/src/store/remote_path.h"

namespace nimbrale::devserver {

// Id 10 at revision 3 gives "0000000a00000003".
std::string Node::etag() const { return fmt::format("{:08x}{:08x}", id, revision); }

// The root is made without attach, so it never enters by_id_. new_node uses clock_ and last_id_,
// which have to stay declared before root_.
FileTree::FileTree(const Clock& clock) : clock_(clock), root_(new_node()) {}

Node* FileTree::find(std::string_view path) const {
  Node* node = root_.get();
  for (const std::string_view name : split(path, "/")) {
    const auto child = node->children.find(name);
    if (child == node->children.end()) return nullptr;
    node = child->second.get();
  }
  return node;
}

Node* FileTree::find_by_id(std::uint64_t id) const {
  const auto found = by_id_.find(id);
  return found == by_id_.end() ? nullptr : found->second;
}

bool FileTree::has_parent_folder(std::string_view path) const {
  const Node* parent = find(parent_of(path));
  return parent != nullptr && parent->is_folder();
}

void FileTree::make_folder(std::string_view path) { attach(path, new_node()); }

Node& FileTree::attach(std::string_view path, std::unique_ptr<Node> node) {
  Node& attached = *node;
  // The empty path finds the root, so a lone name is attached there. An absent parent would be a
  // null pointer here, hence the precondition.
  attached.parent = find(parent_of(path));
  attached.parent->children.emplace(name_of(path), std::move(node));
  index(attached);
  // Only the parent and those above it change; the attached node already has its own size, which
  // for a folder covers its whole subtree.
  record_change(*attached.parent, 0, attached.size);
  return attached;
}

Node& FileTree::write(std::string_view path, FileUpdate update) {
  Node* existing = find(path);
  Node& file = existing != nullptr ? *existing : attach(path, new_node());
  // This has to come before the lines below. A new node has no versions yet and still counts as a
  // folder, so record_change sets its mtime to now, and the next line then replaces that with the
  // update's. The content's size is also needed before the content is moved away.
  record_change(file, file.size, update.content.size());
  file.mtime = update.mtime;
  file.checksum = std::move(update.checksum);
  // Replacing 100 bytes dated 50 with 40 bytes dated 60 keeps both versions and shrinks each
  // folder above by 60. An update with a date already present replaces that version.
  file.versions[file.mtime] = std::move(update.content);
  return file;
}

void FileTree::tamper(Node& file, Content content) {
  // Saved first, because the loop's first step overwrites file.size. Revision, mtime and checksum
  // are left alone, so the etag stays the same.
  const std::uint64_t former_size = file.size;
  for (Node* node = &file; node != nullptr; node = node->parent) {
    node->size = node->size - former_size + content.size();
  }
  file.versions[file.mtime] = std::move(content);
}

std::unique_ptr<Node> FileTree::detach(std::string_view path) {
  Node& parent = *find(parent_of(path));
  auto node = std::move(parent.children.extract(std::string(name_of(path))).mapped());
  node->parent = nullptr;
  // What is detached can no longer be found by id, nor can anything below it.
  unindex(*node);
  record_change(parent, node->size, 0);
  return node;
}

std::unique_ptr<Node> FileTree::new_node() {
  auto node = std::make_unique<Node>();
  node->id = ++last_id_;
  node->mtime = clock_.now_unix_secs();
  return node;
}

// One revision number is shared by the node and all its ancestors. bytes_gone must already be
// counted in each of their sizes, or the unsigned subtraction would wrap.
void FileTree::record_change(Node& node, std::uint64_t bytes_gone, std::uint64_t bytes_come) {
  ++last_revision_;
  const std::int64_t now = clock_.now_unix_secs();
  for (Node* changed = &node; changed != nullptr; changed = changed->parent) {
    changed->size = changed->size - bytes_gone + bytes_come;
    changed->revision = last_revision_;
    if (changed->is_folder()) changed->mtime = now;
  }
}

// Recursive because the node may be a folder that returns with everything below it.
void FileTree::index(Node& node) {
  by_id_.emplace(node.id, &node);
  for (const auto& [name, child] : node.children) index(*child);
}

void FileTree::unindex(const Node& node) {
  by_id_.erase(node.id);
  for (const auto& [name, child] : node.children) unindex(*child);
}

}  // namespace nimbrale::devserver

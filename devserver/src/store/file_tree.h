#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "base/src/clock.h"
#include "devserver/src/store/content.h"

namespace nimbrale::devserver {

/// A file or a folder.
struct Node {
  std::uint64_t id = 0;
  std::uint64_t revision = 0;  ///< Changes whenever the node or anything below it does.
  std::uint64_t size = 0;      ///< For a folder, of all the files below it.
  std::int64_t mtime = 0;
  Node* parent = nullptr;

  std::map<std::string, std::unique_ptr<Node>, std::less<>> children;

  /// A file's contents by modification time, the current one included.
  std::map<std::int64_t, Content> versions;
  std::string checksum;

  [[nodiscard]] bool is_folder() const { return versions.empty(); }
  [[nodiscard]] const Content& content() const { return versions.at(mtime); }
  [[nodiscard]] std::string etag() const;
};

struct FileUpdate {
  Content content;
  std::int64_t mtime = 0;
  std::string checksum;
};

/// One user's files. Callers check the places they name: what is wrong with a place is answered
/// differently from one request to the next.
class FileTree {
 public:
  explicit FileTree(const Clock& clock);
  FileTree(FileTree&&) = default;

  [[nodiscard]] Node* find(std::string_view path) const;
  [[nodiscard]] Node* find_by_id(std::uint64_t id) const;
  [[nodiscard]] bool has_parent_folder(std::string_view path) const;
  [[nodiscard]] std::uint64_t used() const { return root_->size; }

  /// The parent must be a folder, and the place free.
  void make_folder(std::string_view path);
  Node& attach(std::string_view path, std::unique_ptr<Node> node);

  /// The parent must be a folder, and the place free or a file's.
  Node& write(std::string_view path, FileUpdate update);

  /// Changes a file's bytes and none of the signs of a change.
  static void tamper(Node& file, Content content);

  /// Something other than the root must stand there.
  std::unique_ptr<Node> detach(std::string_view path);

 private:
  std::unique_ptr<Node> new_node();
  void record_change(Node& node, std::uint64_t bytes_gone, std::uint64_t bytes_come);
  void index(Node& node);
  void unindex(const Node& node);

  const Clock& clock_;
  std::uint64_t last_id_ = 0;
  std::uint64_t last_revision_ = 0;
  std::unique_ptr<Node> root_;
  std::unordered_map<std::uint64_t, Node*> by_id_;
};

}  // namespace nimbrale::devserver

#include "engine/src/scan/scan.h"

#include <fmt/core.h>

#include <algorithm>
#include <tuple>

#include "base/src/unicode.h"
#include "engine/src/scan/ignore.h"
#include "engine/src/scan/refused_names.h"
#include "engine/src/temporary_name.h"

namespace nimbrale {
namespace {

using platform::FileInfo;
using platform::FileType;
using platform::Path;
using platform::SystemResult;

constexpr const char* kUnsupportedName = "nom de fichier non pris en charge";
constexpr const char* kLinkNotFollowed = "raccourci système (lien) non suivi";
constexpr const char* kDownloadInProgress =
    "fichier temporaire d'une restauration Nimbrale en cours ou interrompue";
constexpr const char* kCloudOnly =
    "fichier en ligne uniquement (OneDrive ou autre), non présent sur le PC";

struct Directory {
  std::string rel;
  Path path;
  bool respelled = false;  ///< Some name on the way here is not in NFC.
};

struct Child {
  std::string name;       ///< In NFC.
  std::string disk_name;  ///< Empty when it is the same.
  SystemResult<FileInfo> info;

  [[nodiscard]] const std::string& spelling() const { return disk_name.empty() ? name : disk_name; }
};

/// Walks depth first, in such an order that `entries` comes out sorted.
class Walk {
 public:
  Walk(const Path& root, const DirectoryLister& list, const platform::LeftOut& left_out)
      : list_(list), left_out_(left_out) {
    scan_.root = root;
  }

  EngineResult<LocalScan> run() && {
    if (auto listed = open({"", scan_.root}); !listed) {
      return fail(EngineError::Other{"dossier illisible : " + listed.error().text()});
    }
    while (!steps_.empty()) {
      Step step = std::move(steps_.back());
      steps_.pop_back();
      take(std::move(step));
    }
    return std::move(scan_);
  }

 private:
  /// Records an item, or goes into a directory. The two are apart because "a.txt" sorts between
  /// the directory "a" and its contents, whose place is that of "a/".
  struct Step {
    ScannedItem item;
    std::unique_ptr<Directory> contents;
  };

  void take(Step step) {
    if (!step.contents) {
      scan_.entries.push_back(std::move(step.item));
    } else if (auto listed = open(*step.contents); !listed) {
      keep_unreadable(step.contents->rel, step.contents->path, listed.error());
    }
  }

  // A listing that breaks off is dropped whole: what it did not show must not look deleted.
  SystemResult<void> open(const Directory& directory) {
    std::vector<Child> children;
    TRY(list_(directory.path, [&](std::string_view name, const SystemResult<FileInfo>& info) {
      if (admits(directory, name, info)) children.push_back(child_named(name, info));
    }));
    // Of the names that share an NFC form, the one already in it comes first. Sorted by address,
    // which moves far less than the children themselves.
    std::vector<const Child*> order;
    order.reserve(children.size());
    for (const Child& child : children) order.push_back(&child);
    std::ranges::sort(order, {}, [](const Child* c) { return std::tie(c->name, c->disk_name); });

    const std::ptrdiff_t first_new = std::ssize(steps_);
    const Child* previous = nullptr;
    for (const Child* child : order) {
      if (previous != nullptr && previous->name == child->name) {
        refuse_name(directory, child->spelling());
      } else {
        plan(directory, *child);
      }
      previous = child;
    }
    // Planned in the order of the names. That is the order of the paths, but for the contents of a
    // directory "a", whose place is after "a.txt": the reverse is most often the one needed.
    const auto first = steps_.begin() + first_new;
    std::reverse(first, steps_.end());
    // All share the directory's part, so only what follows it needs comparing.
    const std::size_t shared = directory.rel.empty() ? 0 : directory.rel.size() + 1;
    const auto after = [&](const Step& a, const Step& b) {
      return std::string_view(a.item.rel).substr(shared) >
             std::string_view(b.item.rel).substr(shared);
    };
    if (!std::is_sorted(first, steps_.end(), after)) std::sort(first, steps_.end(), after);
    return {};
  }

  bool admits(const Directory& directory, std::string_view name,
              const SystemResult<FileInfo>& info) {
    const FileType type = info ? info->type : FileType::File;
    if (type == FileType::Link) {
      scan_.skipped.emplace_back(join_rel(directory.rel, normalize_nfc(name)), kLinkNotFollowed);
      return false;
    }
    if (type == FileType::Special || is_ignored(name, type == FileType::Directory)) return false;
    if (type == FileType::File && is_temporary_name(name)) {
      scan_.skipped.emplace_back(join_rel(directory.rel, name), kDownloadInProgress);
      return false;
    }
    if (type == FileType::Directory && !left_out_.empty() &&
        left_out_.covers(directory.path / name)) {
      return false;
    }
    if (!is_valid_utf8(name)) {
      scan_.skipped.emplace_back((directory.path / name).display(), kUnsupportedName);
      refuse_name(directory, lossy_utf8(name));
      return false;
    }
    return true;
  }

  // As `join_rel`, without its trimming: a name holds no slash and is never empty. Sized exactly,
  // since every file's path is kept until the pass ends.
  static std::string rel_below(const Directory& directory, std::string_view name) {
    if (directory.rel.empty()) return std::string(name);
    std::string rel;
    rel.reserve(directory.rel.size() + 1 + name.size());
    rel.append(directory.rel).append(1, '/').append(name);
    return rel;
  }

  static Child child_named(std::string_view name, const SystemResult<FileInfo>& info) {
    Child child{normalize_nfc(name), "", info};
    if (child.name != name) child.disk_name = name;
    return child;
  }

  void plan(const Directory& directory, const Child& child) {
    std::string rel = rel_below(directory, child.name);
    const auto path = [&] { return directory.path / child.spelling(); };
    const bool respelled = directory.respelled || !child.disk_name.empty();
    if (!child.info) {
      keep_unreadable(rel, path(), child.info.error());
    } else if (server_refuses_name(child.name)) {
      // Asking would only fail, and for a folder fail the whole pass: what lies below stays
      // unseen, so that its copy is never taken for deleted.
      refuse_name(directory, child.name);
      scan_.kept.insert(std::move(rel));
    } else if (child.info->type == FileType::Directory) {
      // The item keeps the path itself: a copy of it took more memory in a large tree.
      auto contents = std::make_unique<Directory>(Directory{rel, path(), respelled});
      std::string inside = rel + '/';
      steps_.push_back({{std::move(rel), {.is_dir = true}}, nullptr});
      steps_.push_back({{std::move(inside), {}}, std::move(contents)});
    } else if (child.info->cloud_only) {
      scan_.skipped.emplace_back(rel, kCloudOnly);
      scan_.kept.insert(std::move(rel));
    } else {
      if (respelled) scan_.respelled.emplace(rel, path());
      steps_.push_back({{std::move(rel), {child.info->size, child.info->mtime_ns}}, nullptr});
    }
  }

  void keep_unreadable(const std::string& rel, const Path& path,
                       const platform::SystemError& error) {
    scan_.unreadable.emplace_back(rel, EngineError::Io{path, error});
    scan_.kept.insert(rel);
  }

  void refuse_name(const Directory& directory, std::string_view name) {
    scan_.unreadable.emplace_back(join_rel(directory.rel, name),
                                  EngineError::Other{kUnsupportedName});
  }

  const DirectoryLister& list_;
  const platform::LeftOut& left_out_;
  LocalScan scan_;
  std::vector<Step> steps_;  ///< The next one is the last.
};

}  // namespace

bool LocalScan::has_file(std::string_view rel) const {
  const auto found = std::ranges::lower_bound(entries, rel, std::less(), &ScannedItem::rel);
  return found != entries.end() && found->rel == rel && !found->state.is_dir;
}

EngineResult<Path> LocalScan::path_of(std::string_view rel) const {
  const auto found = respelled.find(rel);
  if (found != respelled.end()) return found->second;
  return local_path_of(root, rel);
}

EngineResult<LocalScan> scan_folder(const Path& root, const DirectoryLister& list,
                                    const platform::LeftOut& left_out) {
  if (!TRY(local_state(root)).is_dir) return fail(not_a_folder(root));
  return Walk(root, list, left_out).run();
}

EngineError not_a_folder(const Path& path) {
  return EngineError::Other{fmt::format("{} n'est pas un dossier", path.display())};
}

}  // namespace nimbrale

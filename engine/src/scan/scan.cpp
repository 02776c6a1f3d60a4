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

using Held = std::shared_ptr<const platform::Directory>;

/// A directory that the walk has judged, and will open from its parent when its turn comes.
struct Judged {
  std::string rel;
  Path path;
  std::string disk_rel;  ///< Empty when it is `rel`: every name on the way here is in NFC.
  Held parent;           ///< None for the root.

  [[nodiscard]] bool respelled() const { return !disk_rel.empty(); }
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
  Walk(const Path& root, platform::Directory opened, const DirectoryLister& list,
       const platform::LeftOut& left_out)
      : list_(list), left_out_(left_out) {
    scan_.root = root;
    scan_.root_directory = std::make_shared<const platform::Directory>(std::move(opened));
  }

  EngineResult<LocalScan> run() && {
    if (auto listed = list({.rel = "", .path = scan_.root}, scan_.root_directory); !listed) {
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
    std::unique_ptr<Judged> contents;
  };

  void take(Step step) {
    if (!step.contents) {
      scan_.entries.push_back(std::move(step.item));
    } else if (auto listed = open(*step.contents); !listed) {
      keep_unreadable(step.contents->rel, step.contents->path, listed.error());
    }
  }

  // Opened only now, and from its parent: a link put in its place since it was judged is refused.
  SystemResult<void> open(const Judged& directory) {
    Held opened = std::make_shared<const platform::Directory>(
        TRY(directory.parent->open_directory(directory.path.file_name())));
    return list(directory, opened);
  }

  // A listing that breaks off is dropped whole: what it did not show must not look deleted.
  SystemResult<void> list(const Judged& directory, const Held& opened) {
    std::vector<Child> children;
    TRY(list_(*opened, [&](std::string_view name, const SystemResult<FileInfo>& info) {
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
        plan(directory, opened, *child);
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

  bool admits(const Judged& directory, std::string_view name, const SystemResult<FileInfo>& info) {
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
  static std::string rel_below(const Judged& directory, std::string_view name) {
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

  void plan(const Judged& directory, const Held& opened, const Child& child) {
    std::string rel = rel_below(directory, child.name);
    const auto path = [&] { return directory.path / child.spelling(); };
    // Only the names that the disk spells otherwise cost a second path.
    std::string disk_rel;
    if (directory.respelled() || !child.disk_name.empty()) {
      disk_rel =
          join_rel(directory.respelled() ? directory.disk_rel : directory.rel, child.spelling());
    }
    if (!child.info) {
      keep_unreadable(rel, path(), child.info.error());
    } else if (server_refuses_name(child.name)) {
      // Asking would only fail, and for a folder fail the whole pass: what lies below stays
      // unseen, so that its copy is never taken for deleted.
      refuse_name(directory, child.name);
      scan_.kept.insert(std::move(rel));
    } else if (child.info->type == FileType::Directory) {
      // The item keeps the path itself: a copy of it took more memory in a large tree.
      auto contents = std::make_unique<Judged>(
          Judged{.rel = rel, .path = path(), .disk_rel = std::move(disk_rel), .parent = opened});
      std::string inside = rel + '/';
      steps_.push_back({{std::move(rel), {.is_dir = true}}, nullptr});
      steps_.push_back({{std::move(inside), {}}, std::move(contents)});
    } else if (child.info->cloud_only) {
      scan_.skipped.emplace_back(rel, kCloudOnly);
      scan_.kept.insert(std::move(rel));
    } else {
      if (!disk_rel.empty()) scan_.respelled.emplace(rel, std::move(disk_rel));
      steps_.push_back({{std::move(rel), {child.info->size, child.info->mtime_ns}}, nullptr});
    }
  }

  void keep_unreadable(const std::string& rel, const Path& path,
                       const platform::SystemError& error) {
    scan_.unreadable.emplace_back(rel, EngineError::Io{path, error});
    scan_.kept.insert(rel);
  }

  void refuse_name(const Judged& directory, std::string_view name) {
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

std::string_view LocalScan::disk_rel(std::string_view rel) const {
  const auto found = respelled.find(rel);
  return found == respelled.end() ? rel : std::string_view(found->second);
}

EngineResult<Path> LocalScan::path_of(std::string_view rel) const {
  return local_path_of(root, disk_rel(rel));
}

platform::SystemResult<void> list_held_directory(const platform::Directory& directory,
                                                 const platform::ChildVisitor& visit) {
  return directory.list(visit);
}

EngineResult<LocalScan> scan_folder(const Path& root, const DirectoryLister& list,
                                    const platform::LeftOut& left_out) {
  auto opened = platform::Directory::open(root);
  if (!opened) {
    switch (opened.error().kind) {
      case platform::SystemError::Kind::NotADirectory:
        return fail(not_a_folder(root));
      case platform::SystemError::Kind::Link:
        // The root was resolved when the folder was chosen: a link on the way now is someone's
        // swap, and what it leads to is not what the user asked to protect.
        return fail(EngineError::Other{fmt::format(
            "{} passe désormais par un lien (raccourci système) : rien n'est envoyé ni supprimé "
            "sur Nimbrale tant que le dossier n'est pas remis à sa place",
            root.display())});
      default:
        return fail(EngineError::Io{root, std::move(opened.error())});
    }
  }
  return Walk(root, std::move(*opened), list, left_out).run();
}

EngineError not_a_folder(const Path& path) {
  return EngineError::Other{fmt::format("{} n'est pas un dossier", path.display())};
}

}  // namespace nimbrale

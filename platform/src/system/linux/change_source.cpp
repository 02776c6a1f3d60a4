#include "platform/src/system/change_source.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>

#include <algorithm>
#include <array>
#include <unordered_map>
#include <vector>

#include "platform/src/system/file_system.h"
#include "platform/src/system/linux/call.h"

namespace nimbrale::platform {
namespace {

constexpr std::uint32_t kChanges =
    IN_CREATE | IN_DELETE | IN_MOVE | IN_MODIFY | IN_ATTRIB | IN_ONLYDIR | IN_MASK_ADD;

/// inotify knows no recursion, so each directory has a watch of its own.
class Inotify final : public ChangeSource {
 public:
  Inotify(Path root, LeftOut left_out) : root_(std::move(root)), left_out_(std::move(left_out)) {}

  SystemResult<void> start() {
    queue_ = Descriptor(inotify_init1(IN_CLOEXEC | IN_NONBLOCK));
    TRY(check(queue_.get()));
    wake_ = Descriptor(eventfd(0, EFD_CLOEXEC));
    TRY(check(wake_.get()));
    root_watch_ = add_watch(root_);
    TRY(check(root_watch_));
    return watch_tree(root_);
  }

  News wait_once(std::chrono::milliseconds limit, const std::stop_token& stop) override {
    const std::stop_callback on_stop(stop, [this] { eventfd_write(wake_.get(), 1); });
    std::array<pollfd, 2> awaited{{{queue_.get(), POLLIN, 0}, {wake_.get(), POLLIN, 0}}};
    poll(awaited.data(), awaited.size(), static_cast<int>(limit.count()));
    return take_events();
  }

  // A directory that is watched already keeps its number.
  [[nodiscard]] bool root_is_in_place() const override { return add_watch(root_) == root_watch_; }

 private:
  [[nodiscard]] int add_watch(const Path& directory) const {
    const std::uint32_t links = directory.bytes() == root_.bytes() ? 0 : IN_DONT_FOLLOW;
    return inotify_add_watch(queue_.get(), c_path(directory), kChanges | links);
  }

  // A directory that is gone or unreadable is left out: its parent tells when that changes.
  SystemResult<void> watch_tree(const Path& top) {
    for (std::vector<Path> pending{top}; !pending.empty();) {
      const Path directory = std::move(pending.back());
      pending.pop_back();
      if (left_out_.covers(directory)) continue;
      const int watch = add_watch(directory);
      if (watch < 0 && (errno == ENOSPC || errno == ENOMEM)) return fail(SystemError::last());
      if (watch < 0 || std::exchange(directories_[watch], directory) == directory) continue;
      (void)list_directory(directory, [&](auto name, const SystemResult<FileInfo>& info) {
        if (info && info->type == FileType::Directory) pending.push_back(directory / name);
      });
    }
    return {};
  }

  void unwatch_tree(const Path& top) {
    std::erase_if(directories_, [&](const auto& known) {
      const auto& [watch, directory] = known;
      if (!directory.bytes().starts_with(top.bytes()) || !directory.starts_with(top)) return false;
      inotify_rm_watch(queue_.get(), watch);
      return true;
    });
  }

  // Directories may have come, gone and moved unseen.
  SystemResult<void> watch_anew() {
    const auto former = std::exchange(directories_, {});
    TRY(watch_tree(root_));
    for (const auto& [watch, directory] : former) {
      if (!directories_.contains(watch)) inotify_rm_watch(queue_.get(), watch);
    }
    return {};
  }

  News take_events() {
    alignas(inotify_event) std::array<char, 65536> buffer;
    const ssize_t length = read(queue_.get(), buffer.data(), buffer.size());
    if (length < 0) return errno == EAGAIN || errno == EINTR ? News::None : News::Died;
    News news = News::None;
    for (const char* at = buffer.data(); at < buffer.data() + length;) {
      const auto& event = *reinterpret_cast<const inotify_event*>(at);
      news = std::max(news, follow(event));
      at += sizeof event + event.len;
    }
    return news;
  }

  News follow(const inotify_event& event) {
    if ((event.mask & IN_Q_OVERFLOW) != 0) return watch_anew() ? News::EventsLost : News::Died;
    if ((event.mask & IN_IGNORED) != 0) {
      directories_.erase(event.wd);
      return event.wd == root_watch_ ? News::Died : News::None;
    }
    const auto parent = directories_.find(event.wd);
    if (parent == directories_.end()) return News::None;
    if (event.len > 0 && left_out_.covers(parent->second / event.name)) return News::None;
    if ((event.mask & IN_ISDIR) == 0 || event.len == 0) return News::Changed;

    const Path directory = parent->second / event.name;
    if ((event.mask & (IN_MOVED_FROM | IN_DELETE)) == 0) {
      return watch_tree(directory) ? News::Changed : News::Died;
    }
    if ((event.mask & IN_MOVED_FROM) != 0) unwatch_tree(directory);
    return News::Changed;
  }

  const Path root_;
  const LeftOut left_out_;
  Descriptor queue_;
  Descriptor wake_;
  int root_watch_ = -1;
  std::unordered_map<int, Path> directories_;
};

}  // namespace

SystemResult<std::unique_ptr<ChangeSource>> ChangeSource::open(const Path& root, LeftOut left_out) {
  auto source = std::make_unique<Inotify>(root, std::move(left_out));
  TRY(source->start());
  return source;
}

}  // namespace nimbrale::platform

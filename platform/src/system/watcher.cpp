#include "platform/src/system/watcher.h"

#include <algorithm>
#include <atomic>
#include <future>
#include <optional>
#include <vector>

#include "base/src/guarded.h"
#include "base/src/thread.h"
#include "platform/src/system/change_source.h"

namespace nimbrale::platform {
namespace {

using News = ChangeSource::News;
using VolumeNotice = ChangeSource::VolumeNotice;

constexpr std::chrono::seconds kRootCheckPeriod{2};

/// How long a root whose volume is being removed waits for the outcome before it is watched anew.
constexpr std::chrono::seconds kRemovalWait{60};

/// One root and its thread: a share that hangs does not hold back the other roots.
class RootWatch {
 public:
  RootWatch(Path root, const Path& left_out, Guarded<Watcher::Handler>& handler)
      : root_(std::move(root)), left_out_(left_out), handler_(handler) {}

  ~RootWatch() {
    stop_.request_stop();
    if (thread_) thread_->join();
  }

  SystemResult<void> start() {
    const auto opening = std::make_shared<std::promise<SystemResult<void>>>();
    auto opened = opening->get_future();
    auto thread = Thread::start("changements", [this, opening] { run(std::move(*opening)); });
    if (!thread) return fail(SystemError{.message = thread.error()});
    thread_ = std::move(*thread);
    return opened.get();
  }

  [[nodiscard]] const Path& root() const { return root_; }
  [[nodiscard]] bool alive() const { return !died_ && !thread_->ended(); }

 private:
  void run(std::promise<SystemResult<void>> opening) {
    auto source = ChangeSource::open(root_, LeftOut(root_, left_out_));
    if (!source) return opening.set_value(fail(source.error()));
    opening.set_value({});

    relay(**source);
    // Windows does not finish deleting a directory while it is watched.
    source->reset();
    died_ = true;
    if (!stop_.stop_requested()) tell(Path());
  }

  // Until the stop, or the death of the source.
  void relay(ChangeSource& source) {
    using std::chrono::steady_clock;
    auto checked = steady_clock::now();
    while (!stop_.stop_requested()) {
      const News news = source.wait(kRootCheckPeriod, stop_.get_token());
      if (news == News::Died || stop_.stop_requested()) return;
      if (news != News::None) tell(news == News::Changed ? root_ : Path());
      if (source.take_volume_notice() == VolumeNotice::RemovalRequested) {
        if (!let_volume_go(source)) return;
        checked = steady_clock::now();
      } else if (news == News::None || steady_clock::now() - checked >= kRootCheckPeriod) {
        if (!source.root_is_in_place()) return;
        checked = steady_clock::now();
      }
    }
  }

  // A watched folder must not keep the user from ejecting its disk. Nothing opens the root again
  // until the removal has failed: true when the watch goes on.
  bool let_volume_go(ChangeSource& source) {
    using std::chrono::steady_clock;
    source.release();
    const auto asked = steady_clock::now();
    while (!stop_.stop_requested() && steady_clock::now() - asked < kRemovalWait) {
      (void)source.wait(kRootCheckPeriod, stop_.get_token());
      const std::optional<VolumeNotice> notice = source.take_volume_notice();
      // Gone, the root is simply unplugged.
      if (notice == VolumeNotice::Removed) return false;
      if (notice == VolumeNotice::RemovalFailed) {
        if (!source.reopen()) return false;
        tell(root_);  // Changes made meanwhile went unseen.
        return true;
      }
    }
    return false;
  }

  void tell(const Path& changed) { (*handler_.access())(changed); }

  const Path root_;
  const Path& left_out_;
  Guarded<Watcher::Handler>& handler_;
  std::stop_source stop_;
  std::atomic<bool> died_ = false;
  std::optional<Thread> thread_;
};

class ThreadedWatcher final : public Watcher {
 public:
  ThreadedWatcher(Handler handler, Path left_out)
      : handler_(std::move(handler)), left_out_(std::move(left_out)) {}

  SystemResult<void> watch(const Path& root) override {
    if (is_watching(root)) return {};
    unwatch(root);
    auto added = std::make_unique<RootWatch>(root, left_out_, handler_);
    TRY(added->start());
    watches_.push_back(std::move(added));
    return {};
  }

  void unwatch(const Path& root) override {
    std::erase_if(watches_, [&](const auto& watch) { return watch->root() == root; });
  }

  [[nodiscard]] bool is_watching(const Path& root) const override {
    return std::any_of(watches_.begin(), watches_.end(),
                       [&](const auto& watch) { return watch->root() == root && watch->alive(); });
  }

 private:
  Guarded<Handler> handler_;
  const Path left_out_;
  std::vector<std::unique_ptr<RootWatch>> watches_;
};

}  // namespace

SystemResult<std::unique_ptr<Watcher>> create_watcher(Watcher::Handler handler, Path left_out) {
  return std::make_unique<ThreadedWatcher>(std::move(handler), std::move(left_out));
}

}  // namespace nimbrale::platform

#pragma once

#include <deque>
#include <functional>
#include <optional>

#include "base/src/guarded.h"
#include "platform/src/desktop/event_loop.h"
#include "platform/src/desktop/window_error.h"

namespace nimbrale::platform {

/// What the event loops of both systems share: the waiting tasks, and how the loop ends.
class TaskLoop : public EventLoop {
 public:
  void post(std::function<void()> task) final;
  void exit(int code) final;

  /// These three belong to the loop thread. The first `end` decides what `run` returns.
  WindowResult<int> run();
  void end(WindowResult<int> outcome);
  [[nodiscard]] bool ended() const { return outcome_.has_value(); }

 protected:
  /// What the system's loop calls after a `wake`.
  void run_next_task();

 private:
  struct Queue {
    std::deque<std::function<void()>> tasks;
    bool closed = false;
  };

  /// From any thread.
  virtual void wake() = 0;

  /// Handles the system's events until `ended`.
  virtual void turn() = 0;

  /// Makes `turn` return, through any menu or dialog that is open.
  virtual void interrupt() = 0;

  std::function<void()> take_task();

  Guarded<Queue> queue_;
  bool running_ = false;
  std::optional<WindowResult<int>> outcome_;
};

}  // namespace nimbrale::platform

#pragma once

#include <functional>

namespace nimbrale::platform {

/// The loop that `Desktop::run` turns. Its thread, the "loop thread", owns the window and the tray
/// and makes every callback of this library. Both calls may come from any thread.
class EventLoop {
 public:
  virtual ~EventLoop() = default;

  /// Runs `task` later on the loop thread, in the order of posting. Tasks go on running while a
  /// menu or a dialog is open. Once the loop has ended, a task is destroyed without being run.
  virtual void post(std::function<void()> task) = 0;

  /// Makes `Desktop::run` return `code`, after the tasks posted so far. The first request wins.
  virtual void exit(int code) = 0;
};

}  // namespace nimbrale::platform

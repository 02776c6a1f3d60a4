#pragma once

#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>

#include "base/src/result.h"

namespace nimbrale {

/// A named thread. An exception that escapes its body is logged and ends that thread only.
/// Dropping the handle detaches the thread, so the body must own whatever it uses.
class Thread {
 public:
  /// Tells the system the name of the calling thread.
  using Namer = void (*)(const std::string& name);

  /// For the threads that start afterwards. Without one, a name only shows in the log.
  static void set_namer(Namer namer);

  /// The error is the system's description of why there is no thread.
  static TextResult<Thread> start(std::string name, std::function<void()> body);

  Thread(Thread&&) noexcept = default;
  Thread& operator=(Thread&& other) noexcept;
  ~Thread();

  /// True once the body has returned and all that it captured is released.
  [[nodiscard]] bool ended() const;

  /// Waits at most `limit` of real time. False when the thread is still running.
  bool join_within(std::chrono::milliseconds limit);
  void join();

 private:
  Thread(std::thread thread, std::future<void> end);
  void let_go();

  std::thread thread_;
  std::future<void> end_;
};

}  // namespace nimbrale

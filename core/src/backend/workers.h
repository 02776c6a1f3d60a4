#pragma once

#include <functional>
#include <future>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

#include "base/src/guarded.h"
#include "base/src/result.h"
#include "base/src/thread.h"

namespace nimbrale {

/// The background threads of the object that holds this one. Each thread keeps that owner alive,
/// so its body may refer to any part of it. A holder that sets no owner joins them before it goes.
class Workers {
 public:
  void set_owner(std::weak_ptr<void> owner) { owner_ = std::move(owner); }

  /// The future is ready once the body is over, whichever way it ended; it may be dropped. The
  /// error is the system's description of why there is no thread.
  TextResult<std::future<void>> start(std::string name, std::function<void()> body);

  /// A body that loops or waits must heed this token.
  [[nodiscard]] std::stop_token stop_token() const { return stop_.get_token(); }
  void request_stop() { stop_.request_stop(); }

  /// Returns once no thread is left, those that they start meanwhile included.
  void join();

 private:
  std::weak_ptr<void> owner_;
  std::stop_source stop_;
  Guarded<std::vector<Thread>> threads_;
};

}  // namespace nimbrale

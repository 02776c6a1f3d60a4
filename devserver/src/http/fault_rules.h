#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <stop_token>
#include <vector>

#include "base/src/guarded.h"
#include "devserver/src/fault.h"

namespace nimbrale::devserver {

/// One injected fault and what has become of it.
class FaultRule {
 public:
  FaultRule(RequestFilter filter, Fault fault);

  [[nodiscard]] const Fault& fault() const { return fault_; }

  /// Uses up one strike if the request is due one.
  bool claim(const Request& request);

  void count_hit();
  [[nodiscard]] int hits() const;
  bool wait_for_hits(int count);

  void clear();
  void wait_until_cleared(const std::stop_token& stop);
  void pause_unless_cleared(std::chrono::milliseconds pause, const std::stop_token& stop);

 private:
  struct State {
    int matches = 0;
    int hits = 0;
    bool cleared = false;
  };

  RequestFilter filter_;
  Fault fault_;
  Guarded<State> state_;
  std::condition_variable_any changed_;
};

using FaultRuleList = std::vector<std::shared_ptr<FaultRule>>;

class FaultRules {
 public:
  Injection add(RequestFilter filter, Fault fault);
  void clear();

  /// The rules that strike this request: its hooks and header drops, then at most one other.
  FaultRuleList claim(const Request& request);

 private:
  Guarded<FaultRuleList> rules_;
};

}  // namespace nimbrale::devserver

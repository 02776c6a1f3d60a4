#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "devserver/src/message.h"

namespace nimbrale::devserver {

/// Something that goes wrong with a request: what happens, when, and how often.
///
///   server.inject({"PUT", "a.txt"}, Fault::status(503).times(2));
///   server.inject({"MOVE"}, Fault::cut().after_handling().once());
///   server.inject({"GET", "big.bin"}, Fault::stall().after_body_bytes(4096));
///
/// Unless told otherwise, a fault strikes every matching request, before the server handles it.
/// Every matching hook and header drop plays; of the other faults, only the oldest that is not used
/// up strikes.
struct Fault {
  enum class Moment { BeforeHandling, AfterHandling, InResponseBody };

  struct Answer {
    int status;
    Headers headers;
    std::string body;
  };
  struct Cut {};
  struct Stall {};
  struct Trickle {
    bool from_head;
    std::chrono::milliseconds pause;
  };
  using Hook = std::function<void(const Request&)>;
  struct DropHeaders {
    std::vector<std::string> names;
  };

  /// Answers in the server's place; Content-Length is added unless `headers` holds one.
  static Fault status(int status) { return answer(status, ""); }
  static Fault answer(int status, std::string body, Headers headers = {}) {
    return {Answer{status, std::move(headers), std::move(body)}};
  }
  /// Closes the connection.
  static Fault cut() { return {Cut{}}; }
  /// Holds the exchange until the injection is cleared, then lets it go on normally.
  static Fault stall() { return {Stall{}}; }
  /// Sends the whole answer, or only its body, one byte at a time, in real time.
  static Fault trickle_head(std::chrono::milliseconds pause) { return {Trickle{true, pause}}; }
  static Fault trickle_body(std::chrono::milliseconds pause) { return {Trickle{false, pause}}; }
  /// Runs on the connection's thread while the client waits. Before handling, the request's body
  /// is still unread. A hook may use the server, but not take it offline.
  static Fault hook(Hook hook) { return {std::move(hook)}; }
  /// As a cache or an old server that knows nothing of these headers: they are taken out of the
  /// request before the server sees it, and out of its answer before that leaves. The request log
  /// keeps them as they came.
  static Fault drop_headers(std::vector<std::string> names) {
    return {DropHeaders{std::move(names)}};
  }

  /// The request has its full effect on the store; nothing of the answer has left yet.
  Fault after_handling() const { return with(&Fault::moment, Moment::AfterHandling); }
  /// For a cut, a stall or a hook: the head and `count` bytes of the answer's body have left.
  Fault after_body_bytes(std::uint64_t count) const {
    return with(&Fault::moment, Moment::InResponseBody).with(&Fault::body_offset, count);
  }
  Fault times(int count) const { return with(&Fault::strikes, count); }
  Fault once() const { return times(1); }
  /// Lets the first `count` matching requests through.
  Fault skipping(int count) const { return with(&Fault::spared, count); }

  std::variant<Answer, Cut, Stall, Trickle, Hook, DropHeaders> action;
  Moment moment = Moment::BeforeHandling;
  std::uint64_t body_offset = 0;
  int strikes = std::numeric_limits<int>::max();
  int spared = 0;

 private:
  template <typename T>
  Fault with(T Fault::*member, T value) const {
    Fault changed = *this;
    changed.*member = value;
    return changed;
  }
};

class FaultRule;

/// A fault in place. Dropping this handle leaves it there.
class Injection {
 public:
  explicit Injection(std::shared_ptr<FaultRule> rule) : rule_(std::move(rule)) {}

  /// How many requests have reached the fault's moment.
  int hits() const;
  /// False when that many have still not come after two minutes.
  [[nodiscard]] bool wait_for_hits(int count = 1) const;
  /// Ends the fault, and releases the requests that it stalls or slows.
  void clear() const;

 private:
  std::shared_ptr<FaultRule> rule_;
};

}  // namespace nimbrale::devserver

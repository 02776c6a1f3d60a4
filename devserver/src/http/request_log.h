/*
 * Keeps the requests that the server has received, for tests to select by filter; access to them
 * is guarded because every connection logs from its own thread.
 */
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "base/src/guarded.h"
#include "devserver/src/message.h"

namespace nimbrale::devserver {

class RequestLog {
 public:
  using Ticket = std::uint64_t;

  // A disabled log still hands out tickets, so callers need not distinguish.
  explicit RequestLog(bool enabled) : enabled_(enabled) {}

  Ticket add(const Request& head);

  /// Does nothing when the log was cleared in between.
  void add_body(Ticket ticket, const Request& whole);

  [[nodiscard]] std::vector<Request> select(const RequestFilter& filter) const;
  void clear();

 private:
  struct State {
    std::map<Ticket, Request> requests;
    Ticket last = 0;
  };

  bool enabled_;
  Guarded<State> state_;
};

}  // namespace nimbrale::devserver

/*
 * Stores each request's head under a new ticket, then its body once that has been received.
 */
#include "devserver/src/http/request_log.h"

namespace nimbrale::devserver {

RequestLog::Ticket RequestLog::add(const Request& head) {
  const auto state = state_.access();
  // Advances even when nothing is stored, and clearing does not reset it. A late add_body
  // therefore finds no entry rather than another request's.
  ++state->last;
  if (enabled_) state->requests.emplace(state->last, head);
  return state->last;
}

void RequestLog::add_body(Ticket ticket, const Request& whole) {
  const auto state = state_.access();
  const auto found = state->requests.find(ticket);
  if (found == state->requests.end()) return;
  // Only the body: the head stays as it came, before any fault changed it.
  found->second.body_size = whole.body_size;
  found->second.body = whole.body;
}

std::vector<Request> RequestLog::select(const RequestFilter& filter) const {
  std::vector<Request> selected;
  // Tickets rise, so the map's order is the order of arrival; the copies stay valid after a clear.
  const auto state = state_.access();
  for (const auto& [ticket, request] : state->requests) {
    if (filter.matches(request)) selected.push_back(request);
  }
  return selected;
}

void RequestLog::clear() { state_.access()->requests.clear(); }

}  // namespace nimbrale::devserver

/*
 * Decides which faults strike a request, and lets tests and connection threads wait for each
 * other. A request claims its rules once, on arrival; hits are counted later, when the fault's
 * moment comes. The test's Injection shares the rule with the exchange, and changes to hits or
 * cleared wake whoever waits on it.
 */
#include "devserver/src/http/fault_rules.h"

namespace nimbrale::devserver {
namespace {

constexpr std::chrono::minutes kLongestWaitForHits(2);

bool plays_beside_others(const FaultRule& rule) {
  const auto& action = rule.fault().action;
  return std::holds_alternative<Fault::Hook>(action) ||
         std::holds_alternative<Fault::DropHeaders>(action);
}

}  // namespace

FaultRule::FaultRule(RequestFilter filter, Fault fault)
    : filter_(std::move(filter)), fault_(std::move(fault)) {}

bool FaultRule::claim(const Request& request) {
  const auto state = state_.access();
  if (state->cleared || !filter_.matches(request)) return false;
  // With 2 spared and 1 strike, matching requests get ranks -2, -1, 0 and 1, and only the third is
  // struck.
  const int rank = state->matches++ - fault_.spared;
  return rank >= 0 && rank < fault_.strikes;
}

void FaultRule::count_hit() {
  ++state_.access()->hits;
  changed_.notify_all();
}

int FaultRule::hits() const { return state_.access()->hits; }

bool FaultRule::wait_for_hits(int count) {
  auto state = state_.access();
  return changed_.wait_for(state.hold(), kLongestWaitForHits, [&] { return state->hits >= count; });
}

void FaultRule::clear() {
  state_.access()->cleared = true;
  changed_.notify_all();
}

void FaultRule::wait_until_cleared(const std::stop_token& stop) {
  auto state = state_.access();
  // Returns on a stop as well, so the caller must check the token to tell the two apart.
  changed_.wait(state.hold(), stop, [&] { return state->cleared; });
}

void FaultRule::pause_unless_cleared(std::chrono::milliseconds pause, const std::stop_token& stop) {
  auto state = state_.access();
  changed_.wait_for(state.hold(), stop, pause, [&] { return state->cleared; });
}

int Injection::hits() const { return rule_->hits(); }
bool Injection::wait_for_hits(int count) const { return rule_->wait_for_hits(count); }
void Injection::clear() const { rule_->clear(); }

Injection FaultRules::add(RequestFilter filter, Fault fault) {
  auto rule = std::make_shared<FaultRule>(std::move(filter), std::move(fault));
  rules_.access()->push_back(rule);
  return Injection(std::move(rule));
}

void FaultRules::clear() {
  // The list is emptied first, so new requests find no rule; clearing each one then releases the
  // exchanges that still hold it.
  for (const auto& rule : rules_.exchange({})) rule->clear();
}

FaultRuleList FaultRules::claim(const Request& request) {
  FaultRuleList striking;
  const auto rules = rules_.access();
  for (const auto& rule : *rules) {
    if (plays_beside_others(*rule) && rule->claim(request)) striking.push_back(rule);
  }
  for (const auto& rule : *rules) {
    // Rules after the one that strikes are not asked, so this request does not count towards the
    // matches they spare.
    if (!plays_beside_others(*rule) && rule->claim(request)) {
      striking.push_back(rule);
      break;
    }
  }
  return striking;
}

}  // namespace nimbrale::devserver

/*
 * Runs a connection's request loop: each head is logged, matched with the injected faults, and
 * taken through receive and then answer. Receive must come first, because it settles the response
 * that answer sends. The request's body is gathered while the handler, and then a final drain,
 * pulls it, so it goes to the log between the two steps. A false from either step ends the loop.
 */
#include "devserver/src/http/exchange.h"

#include <algorithm>

#include "base/src/overloaded.h"
#include "base/src/text.h"

namespace nimbrale::devserver {
namespace {

using Moment = Fault::Moment;

/// One request and its answer. Each step returns whether the connection is still usable.
class Exchange {
 public:
  Exchange(Connection& connection, Request head, FaultRuleList rules)
      : connection_(connection), request_(std::move(head)), rules_(std::move(rules)) {}

  [[nodiscard]] const Request& request() const { return request_; }

  bool receive(const Handler& handler) {
    if (!play_faults(Moment::BeforeHandling)) return false;
    // Whatever pulls from this source also feeds the kept copy, so bytes that the handler leaves
    // unread are still counted by the drain below.
    const ByteSource body = [this] { return read_body(); };
    // An answer fault played just above has already filled response_; the handler then never runs.
    if (!response_) response_ = handler(request_, body);
    // A client that is still sending would miss an early answer.
    return for_each_piece(body, [](std::string_view) {}).has_value();
  }

  // An answer fault played here replaces the handler's response after the handler has done its
  // work. Headers are dropped afterwards, so the replacement loses them too.
  bool answer() {
    if (!play_faults(Moment::AfterHandling)) return false;
    drop_headers(response_->headers);
    // Headers that announce a length themselves may not fit the bytes sent, so the client could
    // misread where the next answer begins: such a connection is not used again.
    return send_head() && send_body() && connection_.keep_alive() && !response_->has_own_framing();
  }

 private:
  Outcome<std::string_view> read_body() {
    const std::string_view piece = TRY(connection_.read_body());
    request_.body_size += piece.size();
    // The kept body is whole or empty, never a mere beginning. With a limit of 10, pieces of 6 and
    // 6 bytes leave body_size at 12 and no body; as the size only grows, nothing is appended after
    // that.
    if (request_.body_size <= Request::kMaxKeptBody) {
      request_.body += piece;
    } else {
      request_.body.clear();
    }
    return piece;
  }

  void drop_headers(Headers& headers) const {
    for (const std::string& name : dropped_) {
      std::erase_if(headers, [&](const auto& header) {
        return equals_ignoring_ascii_case(header.first, name);
      });
    }
  }

  bool send_head() {
    const std::string head = response_->head();
    return trickling_ && trickle().from_head ? drip(head) : connection_.write(head);
  }

  bool send_body() {
    // Faults set for a moment within the body do not play for HEAD.
    if (request_.method == "HEAD") return true;
    std::string_view piece;
    // Faults play before each part, also before the first and after the last. With 10 bytes and a
    // fault at 4, the parts are 4 and 6 bytes. No part is empty, so body_sent_ moves on each time
    // and no fault plays twice.
    while (play_faults(Moment::InResponseBody)) {
      if (piece.empty()) {
        const auto next = response_->body();
        // An empty piece is the regular end; a failed source gives up the connection.
        if (!next || next->empty()) return next.has_value();
        piece = *next;
      }
      const std::string_view part = up_to_next_fault(piece);
      if (!(trickling_ ? drip(part) : connection_.write(part))) return false;
      body_sent_ += part.size();
      piece.remove_prefix(part.size());
    }
    return false;
  }

  [[nodiscard]] std::string_view up_to_next_fault(std::string_view piece) const {
    // The nearest offset ahead wins, whatever the order of the rules: with offsets 9 and 4 and
    // nothing sent, a piece of 12 is cut to 9, then to 4. Offsets already reached cut nothing.
    for (const auto& rule : rules_) {
      const std::uint64_t offset = rule->fault().body_offset;
      if (offset > body_sent_) piece = piece.substr(0, offset - body_sent_);
    }
    return piece;
  }

  [[nodiscard]] const Fault::Trickle& trickle() const {
    return std::get<Fault::Trickle>(trickling_->fault().action);
  }

  // Once the fault is cleared the pauses end at once, and the remaining bytes follow without
  // delay.
  bool drip(std::string_view bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [&](const char& byte) {
      trickling_->pause_unless_cleared(trickle().pause, connection_.stop_token());
      return connection_.write({&byte, 1});
    });
  }

  bool play_faults(Moment moment) {
    // Before the body starts body_sent_ is 0, which equals the default offset. The first fault
    // that ends the connection keeps later ones from playing.
    return std::all_of(rules_.begin(), rules_.end(), [&](const auto& rule) {
      const Fault& fault = rule->fault();
      return fault.moment != moment || fault.body_offset != body_sent_ || play(*rule);
    });
  }

  bool play(FaultRule& rule) {
    const auto& action = rule.fault().action;
    std::visit(Overloaded{[&](const Fault::Answer& answer) {
                            response_ =
                                Response::with_body(answer.status, answer.headers, answer.body);
                          },
                          [&](const Fault::Trickle&) { trickling_ = &rule; },
                          [&](const Fault::Hook& hook) { hook(request_); },
                          [&](const Fault::DropHeaders& drop) {
                            dropped_.insert(dropped_.end(), drop.names.begin(), drop.names.end());
                            drop_headers(request_.headers);
                          },
                          [](const auto&) {}},
               action);
    // Counted before the stall begins, so that a test can wait for the hit and then clear the
    // fault; the other way round, both would wait for each other.
    rule.count_hit();
    const std::stop_token offline = connection_.stop_token();
    if (std::holds_alternative<Fault::Stall>(action)) rule.wait_until_cleared(offline);
    return !std::holds_alternative<Fault::Cut>(action) && !offline.stop_requested();
  }

  Connection& connection_;
  Request request_;
  FaultRuleList rules_;
  std::optional<Response> response_;
  // Points into rules_, which keeps the rule alive even after it is cleared.
  FaultRule* trickling_ = nullptr;
  std::vector<std::string> dropped_;
  std::uint64_t body_sent_ = 0;
};

}  // namespace

// The head is logged before any fault plays, so a request that is cut off still shows up, without
// its body if receive failed.
void serve(Connection& connection, const Handler& handler, RequestLog& log, FaultRules& faults) {
  while (const std::optional<Request> head = connection.read_head()) {
    const RequestLog::Ticket ticket = log.add(*head);
    Exchange exchange(connection, *head, faults.claim(*head));
    if (!exchange.receive(handler)) return;
    log.add_body(ticket, exchange.request());
    if (!exchange.answer()) return;
  }
}

}  // namespace nimbrale::devserver

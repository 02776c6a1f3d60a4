#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>

#include "base/src/clock.h"
#include "base/src/result.h"

// The service's end of the channel's connections: all of them on one thread, each with a time
// limit, and no more than a fixed number at a time, so that a program that opens many and says
// nothing costs the service little and keeps no other caller out.
namespace nimbrale::ipc {

class Peer;

/// The way back to one connection, for one reply. It may be used and dropped on any thread while
/// the loop exists; dropping it unused closes the connection unanswered.
class ReplySlot {
 public:
  explicit ReplySlot(std::shared_ptr<Peer> peer) : peer_(std::move(peer)) {}
  ReplySlot(ReplySlot&&) noexcept = default;
  ReplySlot& operator=(ReplySlot&&) = delete;
  ReplySlot(const ReplySlot&) = delete;
  ReplySlot& operator=(const ReplySlot&) = delete;
  ~ReplySlot();

  /// Writes these bytes, then ends the connection.
  void send(std::string bytes) &&;

  /// Whether this is the connection's first line, which may be answered with `send_and_read_on`.
  [[nodiscard]] bool may_read_on() const;

  /// Within the handler only: writes these bytes, then reads the connection's next line, which
  /// comes to the handler as this one did, with the patience and the fair time afresh. What the
  /// peer sent after its first line before it had these bytes is lost.
  void send_and_read_on(std::string bytes) &&;

  /// Within the handler only: `then` runs on the loop's thread if the peer closes the connection
  /// before its reply is sent. It is never called for a peer that ended its side with its line.
  void when_abandoned(std::function<void()> then);

 private:
  std::shared_ptr<Peer> peer_;
};

struct ServingLimits {
  std::chrono::milliseconds patience;  ///< To send the whole line, and as long to take the reply.
  std::size_t longest_line = 0;        ///< In bytes; what comes after is not read.
  /// Connections that are sending their line or taking their reply. A new one closes the oldest,
  /// once that one has had its fair time; until then the new one is closed instead.
  std::size_t most_open = 0;
  std::chrono::milliseconds fair_time;
};

/// Called on the loop's thread, which it must not hold up, with each line: valid UTF-8, with its
/// line feed unless the peer ended its side first or the line was cut at its longest.
using LineHandler = std::function<void(std::string line, ReplySlot reply)>;

class ServingLoop {
 public:
  struct Native;

  /// Listens on a free port of the loopback address. The clock tells the connections' ages. The
  /// error is the system's description.
  static TextResult<std::unique_ptr<ServingLoop>> open(const ServingLimits& limits, Clock& clock,
                                                       LineHandler handler);

  explicit ServingLoop(std::unique_ptr<Native> native);
  ServingLoop(const ServingLoop&) = delete;
  ServingLoop& operator=(const ServingLoop&) = delete;
  ~ServingLoop();

  [[nodiscard]] std::uint16_t port() const;

  /// Serves until the stop. Connections are closed once the loop is destroyed.
  void run(const std::stop_token& stop);

 private:
  std::unique_ptr<Native> native_;
};

}  // namespace nimbrale::ipc

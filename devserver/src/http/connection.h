#pragma once

#include <optional>
#include <stop_token>
#include <string_view>

#include "devserver/src/message.h"
#include "devserver/src/outcome.h"

namespace nimbrale::devserver {

/// One client's connection, with blocking calls that all fail once the server goes offline.
class Connection {
 public:
  virtual ~Connection() = default;

  /// The next request, without its body; none when the connection has ended.
  virtual std::optional<Request> read_head() = 0;

  /// The next piece of that request's body, empty at its end. A body cut short is an error.
  virtual Outcome<std::string_view> read_body() = 0;

  [[nodiscard]] virtual bool write(std::string_view bytes) = 0;

  /// Whether the client means to send another request after this one.
  [[nodiscard]] virtual bool keep_alive() const = 0;

  /// Requested when the server goes offline.
  [[nodiscard]] virtual std::stop_token stop_token() const = 0;
};

}  // namespace nimbrale::devserver

#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "platform/src/system/http/prepared_request.h"
#include "platform/src/system/http/windows/winhttp.h"

namespace nimbrale::platform::http {

/// A request handle of an asynchronous session, behind calls that block until a deadline. WinHTTP's
/// own time-outs start again with every byte, so they cannot bound a whole exchange.
///
/// After ERROR_WINHTTP_TIMEOUT the operation may still be pending: the object is then only fit to
/// be destroyed, which cancels it without waiting.
class AsyncRequest {
 public:
  static WinHttpResult<AsyncRequest> adopt(InternetHandle connection, InternetHandle request);

  [[nodiscard]] const InternetHandle& handle() const { return request_; }

  /// The only memory that WinHTTP is lent. It stays valid for as long as WinHTTP may touch it.
  [[nodiscard]] std::span<char> buffer() const;

  WinHttpResult<void> send_head(std::uint64_t body_size, Deadline deadline);
  /// Sends the first `count` bytes of the buffer.
  WinHttpResult<void> write(std::size_t count, Deadline deadline);
  WinHttpResult<void> receive_head(Deadline deadline);
  /// Puts at most `count` bytes at the start of the buffer; 0 at the end of the body.
  WinHttpResult<std::size_t> read(std::size_t count, Deadline deadline);

 private:
  class Mailbox;

  AsyncRequest(InternetHandle connection, InternetHandle request);

  std::shared_ptr<Mailbox> mailbox_;
  InternetHandle connection_;
  InternetHandle request_;
};

}  // namespace nimbrale::platform::http

#include "platform/src/system/http/windows/async_request.h"

#include <algorithm>
#include <condition_variable>
#include <optional>
#include <vector>

#include "base/src/guarded.h"
#include "platform/src/system/http/transport.h"

namespace nimbrale::platform::http {

/// What a request shares with WinHTTP's threads. It keeps itself alive until WinHTTP says that the
/// handle is gone, which may be long after the request was dropped.
class AsyncRequest::Mailbox : public std::enable_shared_from_this<Mailbox> {
 public:
  std::vector<char> buffer = std::vector<char>(kPieceSize);

  DWORD_PTR context() { return reinterpret_cast<DWORD_PTR>(this); }

  WinHttpResult<void> listen_to(const InternetHandle& request) {
    constexpr DWORD kEvents = WINHTTP_CALLBACK_FLAG_ALL_COMPLETIONS |
                              WINHTTP_CALLBACK_FLAG_CONNECT_TO_SERVER |
                              WINHTTP_CALLBACK_FLAG_SEND_REQUEST | WINHTTP_CALLBACK_FLAG_HANDLES;
    TRY(set_option(request, WINHTTP_OPTION_CONTEXT_VALUE, context()));
    TRY(check(WinHttpSetStatusCallback(request.get(), &on_event, kEvents, 0) !=
              WINHTTP_INVALID_STATUS_CALLBACK));
    self_ = shared_from_this();
    return {};
  }

  /// Starts an operation and gives the number of bytes that it moved.
  template <class Start>
  WinHttpResult<DWORD> run(Deadline deadline, Start start) {
    if (milliseconds_until(deadline) == 0) return fail(DWORD{ERROR_WINHTTP_TIMEOUT});
    state_.exchange({});
    // Without the lock: WinHTTP may call back on this very thread.
    TRY(check(start()));

    auto state = state_.access();
    while (!state->outcome) {
      const int time_left = milliseconds_until(std::min(deadline, state->handshake_deadline));
      if (time_left == 0) return fail(DWORD{ERROR_WINHTTP_TIMEOUT});
      changed_.wait_for(state.hold(), std::chrono::milliseconds(time_left));
    }
    // WinHTTP's own limits, met a little later, end in codes of their own (Wine's is a socket's);
    // once the request's time is up, that is what ended it.
    if (!*state->outcome && milliseconds_until(deadline) == 0) {
      return fail(DWORD{ERROR_WINHTTP_TIMEOUT});
    }
    return *state->outcome;
  }

 private:
  struct State {
    std::optional<WinHttpResult<DWORD>> outcome;
    /// WinHTTP's limit on connecting does not cover a TLS handshake that never ends.
    Deadline handshake_deadline = Deadline::max();
  };

  static void CALLBACK on_event(HINTERNET /*request*/, DWORD_PTR context, DWORD event, void* detail,
                                DWORD length) {
    auto* mailbox = reinterpret_cast<Mailbox*>(context);
    if (!mailbox) return;
    if (event == WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING) {
      const auto last_owner = std::move(mailbox->self_);
      return;
    }
    auto state = mailbox->state_.access();
    note(*state, event, detail, length);
    mailbox->changed_.notify_one();
  }

  static void note(State& state, DWORD event, const void* detail, DWORD length) {
    switch (event) {
      case WINHTTP_CALLBACK_STATUS_CONNECTING_TO_SERVER:
      case WINHTTP_CALLBACK_STATUS_CONNECTED_TO_SERVER:
        // A little after WinHTTP's own limit, upon which it tries the server's next address.
        state.handshake_deadline = Deadline::clock::now() + kConnectLimit + std::chrono::seconds(1);
        break;
      case WINHTTP_CALLBACK_STATUS_SENDING_REQUEST:
        state.handshake_deadline = Deadline::max();
        break;
      case WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE:
      case WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE:
        state.outcome = DWORD{0};
        break;
      case WINHTTP_CALLBACK_STATUS_DATA_AVAILABLE:
      case WINHTTP_CALLBACK_STATUS_WRITE_COMPLETE:
        state.outcome = *static_cast<const DWORD*>(detail);
        break;
      case WINHTTP_CALLBACK_STATUS_READ_COMPLETE:
        state.outcome = length;
        break;
      case WINHTTP_CALLBACK_STATUS_REQUEST_ERROR:
        state.outcome = fail(static_cast<const WINHTTP_ASYNC_RESULT*>(detail)->dwError);
        break;
      default:
        break;
    }
  }

  std::shared_ptr<Mailbox> self_;
  Guarded<State> state_;
  std::condition_variable changed_;
};

AsyncRequest::AsyncRequest(InternetHandle connection, InternetHandle request)
    : mailbox_(std::make_shared<Mailbox>()),
      connection_(std::move(connection)),
      request_(std::move(request)) {}

WinHttpResult<AsyncRequest> AsyncRequest::adopt(InternetHandle connection, InternetHandle request) {
  AsyncRequest adopted(std::move(connection), std::move(request));
  TRY(adopted.mailbox_->listen_to(adopted.request_));
  return adopted;
}

std::span<char> AsyncRequest::buffer() const { return mailbox_->buffer; }

WinHttpResult<void> AsyncRequest::send_head(std::uint64_t body_size, Deadline deadline) {
  // From 4 GiB on, WinHTTP goes by the Content-Length header alone.
  const DWORD total =
      body_size < MAXDWORD ? static_cast<DWORD>(body_size) : WINHTTP_IGNORE_REQUEST_TOTAL_LENGTH;
  TRY(mailbox_->run(deadline, [&] {
    return WinHttpSendRequest(request_.get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0,
                              WINHTTP_NO_REQUEST_DATA, 0, total, mailbox_->context());
  }));
  return {};
}

WinHttpResult<void> AsyncRequest::write(std::size_t count, Deadline deadline) {
  for (std::span<char> rest = buffer().first(count); !rest.empty();) {
    const DWORD written = TRY(mailbox_->run(deadline, [&] {
      return WinHttpWriteData(request_.get(), rest.data(), static_cast<DWORD>(rest.size()),
                              nullptr);
    }));
    rest = rest.subspan(std::min<std::size_t>(written, rest.size()));
  }
  return {};
}

WinHttpResult<void> AsyncRequest::receive_head(Deadline deadline) {
  TRY(mailbox_->run(deadline, [&] { return WinHttpReceiveResponse(request_.get(), nullptr); }));
  return {};
}

WinHttpResult<std::size_t> AsyncRequest::read(std::size_t count, Deadline deadline) {
  // A read waits for as much as it is asked for, so ask for what has come. Only a read tells the
  // end.
  const std::size_t available = TRY(
      mailbox_->run(deadline, [&] { return WinHttpQueryDataAvailable(request_.get(), nullptr); }));
  const auto wanted =
      static_cast<DWORD>(std::min({std::max<std::size_t>(available, 1), count, buffer().size()}));
  return TRY(mailbox_->run(
      deadline, [&] { return WinHttpReadData(request_.get(), buffer().data(), wanted, nullptr); }));
}

}  // namespace nimbrale::platform::http

/*
 * Drives one exchange on a borrowed multi handle. libcurl calls `give_body`, `take_head` and
 * `take_body` from within `curl_multi_perform`, on the caller's own thread, and they record
 * progress in the members that `run_until` tests between two waits. `send` comes first; body bytes
 * that arrive with the head stay in `unread_` for the first `read`.
 */
#include "platform/src/system/http/linux/transfer.h"

namespace nimbrale::platform::http {
namespace {

template <std::size_t (Transfer::*Member)(std::span<char>)>
std::size_t call(char* bytes, std::size_t size, std::size_t count, void* transfer) {
  return (static_cast<Transfer*>(transfer)->*Member)({bytes, size * count});
}

}  // namespace

HttpError curl_error(CURLcode code) {
  return {code == CURLE_OPERATION_TIMEDOUT ? HttpError::Kind::Timeout : HttpError::Kind::Transport,
          curl_easy_strerror(code)};
}

Transfer::Transfer(Connections::Loan multi, CurlRequest curl)
    : multi_(std::move(multi)), curl_(std::move(curl)) {
  // libcurl rewinds when it has to send the body again, for instance after a reused connection
  // turns out to be dead. Moving `sent_` is enough, because `read_body` takes an offset.
  const curl_seek_callback rewind = [](void* transfer, curl_off_t offset, int /*origin*/) {
    static_cast<Transfer*>(transfer)->sent_ = static_cast<std::uint64_t>(offset);
    return CURL_SEEKFUNC_OK;
  };
  CURL* easy = curl_.easy.get();
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, error_text_.data());
  curl_easy_setopt(easy, CURLOPT_SEEKFUNCTION, rewind);
  curl_easy_setopt(easy, CURLOPT_READFUNCTION, &call<&Transfer::give_body>);
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &call<&Transfer::take_head>);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &call<&Transfer::take_body>);
  // libcurl keeps this bare pointer, so the object must stay at its address; hence the deleted
  // move constructor.
  for (const CURLoption option :
       {CURLOPT_SEEKDATA, CURLOPT_READDATA, CURLOPT_HEADERDATA, CURLOPT_WRITEDATA}) {
    curl_easy_setopt(easy, option, this);
  }
  curl_multi_add_handle(multi_.get(), easy);
}

// Detaching comes before the members are destroyed, which frees the easy handle and then puts the
// multi handle back in the pool for another thread.
Transfer::~Transfer() { curl_multi_remove_handle(multi_.get(), curl_.easy.get()); }

HttpResult<int> Transfer::send(const PreparedRequest& request) {
  request_ = &request;
  // Waiting for the upload to end must not pile up an answer that has already begun.
  const auto outcome =
      run_until(request.deadline, [this] { return answered() || unread_.size() > kPieceSize; });
  // Evaluated before `request_` is cleared, since `answered` dereferences it.
  const bool usable = answered();
  request_ = nullptr;

  TRY(outcome);
  // The wait can end without an error and without a usable answer: the transfer finished too soon,
  // or more than 128 KiB of a 200's body came while the upload was incomplete.
  if (!usable) return fail(curl_error(CURLE_WEIRD_SERVER_REPLY));
  return status_;
}

HttpResult<std::size_t> Transfer::read(std::span<char> buffer, Deadline deadline) {
  TRY(run_until(deadline, [this] { return !unread_.empty(); }));
  const std::size_t count = unread_.copy(buffer.data(), buffer.size());
  unread_.erase(0, count);
  return count;
}

/// Also returns, without an error, when the transfer ends well first.
template <class Condition>
HttpResult<void> Transfer::run_until(Deadline deadline, Condition reached) {
  while (!reached() && !ended_) {
    const int time_left = milliseconds_until(deadline);
    if (time_left == 0) return fail(curl_error(CURLE_OPERATION_TIMEDOUT));
    curl_multi_poll(multi_.get(), nullptr, 0, time_left, nullptr);
    advance();
  }
  // Bytes that came before a failure are handed out first; the error shows once `unread_` is
  // empty.
  if (!reached() && failure_) return fail(*failure_);
  return {};
}

void Transfer::advance() {
  int ignored = 0;
  if (const CURLMcode code = curl_multi_perform(multi_.get(), &ignored); code != CURLM_OK) {
    ended_ = true;
    failure_ = HttpError{HttpError::Kind::Transport, curl_multi_strerror(code)};
  } else if (const CURLMsg* end = curl_multi_info_read(multi_.get(), &ignored)) {
    ended_ = true;
    // A failure already set by `give_body` is the real cause; libcurl would only report that a
    // callback aborted.
    if (end->data.result == CURLE_OK || failure_) return;
    failure_ = curl_error(end->data.result);
    if (error_text_[0] != '\0') failure_->message = error_text_.data();
  }
}

bool Transfer::answered() const {
  // With 300 of 1000 bytes sent, a 413 counts as the answer, while a 200 has to wait for the rest.
  return status_ != 0 && (sent_ == request_->body_size() || may_come_early(status_));
}

std::size_t Transfer::give_body(std::span<char> buffer) {
  if (!request_ || sent_ == request_->body_size()) return 0;
  const auto count = request_->read_body(sent_, buffer);
  if (!count) {
    failure_ = count.error();
    return CURL_READFUNC_ABORT;
  }
  sent_ += *count;
  return *count;
}

std::size_t Transfer::take_head(std::span<char> line) {
  const std::string_view text(line.data(), line.size());
  if (status_ != 0) return text.size();  // A trailer.

  head_ += text;
  if (text == "\r\n" || text == "\n") {
    long status = 0;
    curl_easy_getinfo(curl_.easy.get(), CURLINFO_RESPONSE_CODE, &status);
    // An interim head such as 100 or 103 is dropped and leaves `status_` at 0, so that the next
    // head is collected afresh.
    if (status < 200) {
      head_.clear();
    } else {
      status_ = static_cast<int>(status);
    }
  }
  return text.size();
}

std::size_t Transfer::take_body(std::span<char> bytes) {
  unread_.append(bytes.data(), bytes.size());
  return bytes.size();
}

}  // namespace nimbrale::platform::http

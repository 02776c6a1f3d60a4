/*
 * Wraps a transport's answer so that callers can look up headers and read the body under the right
 * deadline. `read` remembers the first failure and drops the stream at the end or on an error, so
 * the stream is not called again. The destructor reads a short remainder, to leave the connection
 * reusable.
 */
#include "platform/src/system/http/response.h"

#include <algorithm>
#include <array>

#include "base/src/text.h"

namespace nimbrale::platform::http {
namespace {

// Beyond these, a new connection costs less than reading a body that nobody wants.
constexpr std::uint64_t kMaxDrainedBytes = 64 * 1024;
constexpr std::chrono::seconds kMaxDrainTime{5};

class Response final : public HttpResponse {
 public:
  Response(const PreparedRequest& request, Answer answer)
      : answer_(std::move(answer)),
        deadline_(request.deadline),
        stall_limit_(request.stall_limit),
        length_(declared_length(request.method)) {}

  ~Response() override { drain(); }

  [[nodiscard]] int status() const override { return answer_.status; }

  [[nodiscard]] std::optional<std::string> header(std::string_view name) const override {
    for (const std::string_view line : split(answer_.head, "\r\n")) {
      const std::size_t colon = line.find(':');
      // A line without a colon gives npos, which matches no name's length. The first matching
      // header wins.
      if (colon == name.size() && equals_ignoring_ascii_case(line.substr(0, colon), name)) {
        return std::string(trim(line.substr(colon + 1), " \t"));
      }
    }
    return std::nullopt;
  }

  HttpResult<std::size_t> read(std::span<char> buffer) override {
    if (failure_) return fail(*failure_);
    // An empty buffer must not reach the stream, whose 0 would be taken for the end of the body.
    if (!answer_.body || buffer.empty()) return 0;

    auto count = read_checked(buffer);
    if (!count) failure_ = count.error();
    if (!count || *count == 0) answer_.body.reset();
    return count;
  }

 private:
  [[nodiscard]] std::optional<std::uint64_t> declared_length(std::string_view method) const {
    // These answers have no body, whatever length their headers declare.
    if (method == "HEAD" || status() == 204 || status() == 304) return 0;
    if (header("Transfer-Encoding")) return std::nullopt;
    return parse_integer<std::uint64_t>(header("Content-Length").value_or(""));
  }

  HttpResult<std::size_t> read_checked(std::span<char> buffer) {
    // A stall limit starts again with each read, so a long download may outlast the request's
    // deadline as long as its data keeps coming.
    const Deadline deadline =
        stall_limit_ && !draining_ ? Deadline::clock::now() + *stall_limit_ : deadline_;
    const std::size_t count = TRY(answer_.body->read(buffer, deadline));
    received_ += count;
    // WinHTTP takes a connection that closes for the end of the body.
    if (count == 0 && length_ && received_ < *length_) {
      return fail(
          HttpError{HttpError::Kind::Transport, "connexion fermée avant la fin de la réponse"});
    }
    return count;
  }

  void drain() {
    const std::uint64_t last = received_ + kMaxDrainedBytes;
    const bool ends_with_connection = !length_ && !header("Transfer-Encoding");
    // After 10000 bytes `last` is 75536: a declared length of 70000 is drained, one of 80000 is
    // not. An empty `length_` compares below any number, so a chunked body is tried up to the
    // limit.
    if (ends_with_connection || length_ > last) return;
    draining_ = true;
    // With a stall limit the request's own deadline may be long past, so only the drain time
    // counts.
    deadline_ = std::min(stall_limit_ ? Deadline::max() : deadline_,
                         Deadline::clock::now() + kMaxDrainTime);
    std::array<char, 4096> ignored{};
    while (received_ <= last && read(ignored).value_or(0) > 0) {
    }
  }

  Answer answer_;
  Deadline deadline_;
  std::optional<std::chrono::milliseconds> stall_limit_;
  bool draining_ = false;
  // Must stay declared after `answer_`: its initialiser reads the status and the headers from
  // there.
  std::optional<std::uint64_t> length_;
  std::uint64_t received_ = 0;
  std::optional<HttpError> failure_;
};

}  // namespace

std::unique_ptr<HttpResponse> make_response(const PreparedRequest& request, Answer answer) {
  return std::make_unique<Response>(request, std::move(answer));
}

}  // namespace nimbrale::platform::http

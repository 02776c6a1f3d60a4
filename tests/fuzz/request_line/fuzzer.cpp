// The line that any local program can send to the service, which reads it before it has seen a
// token.

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>

#include "core/src/ipc/records.h"
#include "tests/fuzz/require.h"

namespace nimbrale::ipc {
namespace {

bool is_one_line(std::string_view text) { return text.find('\n') == std::string_view::npos; }

void check_round_trip(const Envelope& envelope) {
  const auto written = envelope_text(envelope);
  require(written && is_one_line(*written), "a request that was read can be written on one line");
  const auto again = read_envelope(*written);
  require(again && again->token == envelope.token &&
              request_value(again->req) == request_value(envelope.req),
          "a request reads back as it was written");
}

// The fault may quote the input.
void check_refusal(const std::string& fault) {
  const std::string written = reply_text(fail(fault));
  const auto again = read_reply(written);
  require(is_one_line(written) && again && !*again && again->error() == fault,
          "a refusal reads back from one line");
}

void check_line(std::string_view line) {
  if (const auto envelope = read_envelope(line)) {
    check_round_trip(*envelope);
  } else {
    check_refusal(envelope.error());
  }
}

}  // namespace
}  // namespace nimbrale::ipc

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  nimbrale::ipc::check_line({reinterpret_cast<const char*>(data), size});
  return 0;
}

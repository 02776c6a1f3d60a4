#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/src/api/json.h"
#include "core/src/api/request.h"
#include "platform/src/system/path.h"

// What crosses the local channel. Texts are written without a line end; any bytes may be read.
namespace nimbrale::ipc {

/// Where the service listens, and the secret that it asks for.
struct Endpoint {
  std::uint16_t port = 0;
  std::string token;
};

/// The window's first line: fresh random text that only the holder of the token can answer.
struct Challenge {
  std::string challenge;
};

/// The service's answer to a `Challenge`.
struct Proof {
  std::string proof;
};

struct Envelope {
  std::string token;
  Request req;
};

/// The answer to a request, or the sentence that tells why there is none.
using Reply = TextResult<Json>;

/// The file in which the service publishes its `Endpoint`.
platform::Path endpoint_path(const platform::Path& data_dir);

std::string endpoint_text(const Endpoint& endpoint);
TextResult<Endpoint> read_endpoint(std::string_view text);

std::string challenge_text(const Challenge& challenge);
TextResult<Challenge> read_challenge(std::string_view text);
std::string proof_text(const Proof& proof);
TextResult<Proof> read_proof(std::string_view text);

/// Fails for a path that is not valid Unicode.
TextResult<std::string> envelope_text(const Envelope& envelope);
TextResult<Envelope> read_envelope(std::string_view text);

std::string reply_text(const Reply& reply);
TextResult<Reply> read_reply(std::string_view text);

}  // namespace nimbrale::ipc

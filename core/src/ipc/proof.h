#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// How the service shows the window that it is the one that published the endpoint, before the
// window sends it the token: only the holder of the token can key the hash of a fresh challenge.
namespace nimbrale::ipc {

/// HMAC-SHA-256 as 64 lower-case hexadecimal digits.
std::string keyed_hash(std::string_view key, std::string_view message);

/// The service's answer to a challenge on the port where it listens. The port is in it so that a
/// program that relays the challenge to a service elsewhere gets a proof that does not fit.
std::string service_proof(std::string_view token, std::uint16_t port, std::string_view challenge);

/// Takes the same time wherever the difference lies, so that a secret cannot be guessed bit by bit.
bool same_secret(std::string_view given, std::string_view expected);

}  // namespace nimbrale::ipc

/*
 * Computes the keyed hash by which the service proves that it holds the token, and compares
 * secrets. `service_proof` joins port and challenge into one message for `keyed_hash`; the window
 * computes the same text and compares both with `same_secret`.
 */
#include "core/src/ipc/proof.h"

#include <fmt/format.h>

#include "platform/src/system/sha256.h"

namespace nimbrale::ipc {
namespace {

constexpr std::size_t kBlockBytes = 64;

// Only lower-case digits decode correctly: "a7" gives 10 * 16 + 7 = 167.
std::string bytes_of_hex(std::string_view hex) {
  const auto digit = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
  std::string bytes(hex.size() / 2, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    bytes[i] = static_cast<char>(digit(hex[2 * i]) * 16 + digit(hex[2 * i + 1]));
  }
  return bytes;
}

std::string padded_key(std::string_view key, char pad) {
  std::string block =
      key.size() > kBlockBytes ? bytes_of_hex(platform::sha256_hex(key)) : std::string(key);
  // A key of up to 64 bytes is filled with zeros; a longer one is first replaced by its 32-byte
  // hash.
  block.resize(kBlockBytes, '\0');
  for (char& byte : block) byte = static_cast<char>(byte ^ pad);
  return block;
}

}  // namespace

std::string keyed_hash(std::string_view key, std::string_view message) {
  platform::Sha256 inner;
  inner.update(padded_key(key, 0x36));
  inner.update(message);
  platform::Sha256 outer;
  outer.update(padded_key(key, 0x5c));
  // The outer hash takes the inner one's 32 raw bytes, not its 64 digits, as HMAC requires.
  outer.update(bytes_of_hex(inner.finish_hex()));
  return outer.finish_hex();
}

std::string service_proof(std::string_view token, std::uint16_t port, std::string_view challenge) {
  return keyed_hash(token, fmt::format("service {} {}", port, challenge));
}

bool same_secret(std::string_view given, std::string_view expected) {
  if (given.size() != expected.size()) return false;
  // `volatile` keeps the compiler from ending the loop at the first difference.
  volatile int difference = 0;
  for (std::size_t i = 0; i < given.size(); ++i) difference = difference | (given[i] ^ expected[i]);
  return difference == 0;
}

}  // namespace nimbrale::ipc

#pragma once

#include <cstdint>
#include <span>
#include <string>

// The system's generator, fit for secrets. Throws rather than give anything weaker.
namespace nimbrale::platform {

void fill_random(std::span<std::uint8_t> bytes);

/// `count` random bytes as lower-case hexadecimal digits.
std::string random_hex(std::size_t count);

}  // namespace nimbrale::platform

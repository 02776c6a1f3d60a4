#pragma once

#include <cstdio>
#include <cstdlib>

namespace nimbrale {

/// Aborts, which makes libFuzzer keep the input.
inline void require(bool holds, const char* promise) {
  if (holds) return;
  std::fprintf(stderr, "broken promise: %s\n", promise);
  std::abort();
}

}  // namespace nimbrale

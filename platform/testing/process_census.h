#pragma once

#include <cstddef>

// What the running process holds, for tests that show it bounded.
namespace nimbrale::platform::test {

[[nodiscard]] std::size_t thread_count();

/// Its open descriptors on Linux, its handles on Windows: a socket is one of them on both.
[[nodiscard]] std::size_t handle_count();

}  // namespace nimbrale::platform::test

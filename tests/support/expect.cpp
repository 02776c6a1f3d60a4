/*
 * Checks the condition before the deadline, so it runs at least once, and a late success still
 * counts.
 */
#include "tests/support/expect.h"

#include <thread>

namespace nimbrale {

bool eventually(const std::function<bool()>& condition, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace nimbrale

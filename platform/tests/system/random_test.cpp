/*
 * Checks that 32 bytes give 64 hex digits, and that two draws differ even in their last eight
 * bytes.
 */
#include "platform/src/system/random.h"

#include <gtest/gtest.h>

namespace nimbrale::platform {
namespace {

TEST(Random, DrawsEveryByteAnew) {
  const std::string token = random_hex(32);
  ASSERT_EQ(token.size(), 64U);
  EXPECT_NE(token.substr(48), random_hex(32).substr(48));
}

}  // namespace
}  // namespace nimbrale::platform

/*
 * Compares digests with published values, for text given at once and in pieces.
 */
#include "platform/src/system/sha256.h"

#include <gtest/gtest.h>

namespace nimbrale::platform {
namespace {

TEST(Sha256, GivesTheKnownDigestsWholeOrInPieces) {
  EXPECT_EQ(sha256_hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");

  Sha256 hash;
  // A million letters in all. A piece of 1000 bytes is no multiple of the 64-byte block, so part
  // of a block has to carry over between updates.
  for (int n = 0; n < 1000; ++n) hash.update(std::string(1000, 'a'));
  EXPECT_EQ(hash.finish_hex(), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

}  // namespace
}  // namespace nimbrale::platform

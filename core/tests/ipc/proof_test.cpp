/*
 * Checks the keyed hash against known results, then that the proof a service gives of itself
 * depends on everything that goes into it.
 */
#include "core/src/ipc/proof.h"

#include <gmock/gmock.h>

namespace nimbrale::ipc {
namespace {

// Published test vectors of HMAC-SHA-256: a short key, and one longer than a block.
TEST(KeyedHash, MatchesTheStandardVectors) {
  const struct {
    std::string key;
    std::string message;
    std::string hash;
  } cases[] = {
      {std::string(20, '\x0b'), "Hi There",
       "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
      {"Jefe", "what do ya want for nothing?",
       "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
      {std::string(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
       "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
  };
  for (const auto& [key, message, hash] : cases) EXPECT_EQ(keyed_hash(key, message), hash);
}

// Changes the token, the port and the challenge one at a time, as a proof that ignored one of them
// could be used again elsewhere. The last case is the proof without its first character: a
// difference in length alone must be refused.
TEST(KeyedHash, AProofFitsOnlyItsTokenPortAndChallenge) {
  const std::string proof = service_proof("jeton", 4000, "défi");
  EXPECT_TRUE(same_secret(proof, service_proof("jeton", 4000, "défi")));
  for (const std::string& other :
       {service_proof("jeton2", 4000, "défi"), service_proof("jeton", 4001, "défi"),
        service_proof("jeton", 4000, "défi2"), proof.substr(1)}) {
    EXPECT_FALSE(same_secret(other, proof));
  }
}

}  // namespace
}  // namespace nimbrale::ipc

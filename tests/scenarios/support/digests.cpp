/*
 * Brings a disk tree and a server tree to one form, so that a single equality compares them.
 */
#include "tests/scenarios/support/digests.h"

#include "platform/src/system/sha256.h"

namespace nimbrale {

Digests digests(const TempDir& disk, std::string_view folder) {
  Digests all;
  for (const auto& [rel, content] : disk.snapshot(folder)) all[rel] = platform::sha256_hex(content);
  return all;
}

Digests digests(const devserver::Device& server, std::string_view folder) {
  Digests all;
  for (const auto& [rel, content] : server.snapshot(folder)) {
    // No content means a folder: "Factures" becomes "Factures/" with the digest of empty input.
    all[content ? rel : rel + "/"] = platform::sha256_hex(content ? *content : std::string_view());
  }
  return all;
}

}  // namespace nimbrale

/*
 * Checks how the client creates remote folders and remembers those it knows to exist, by comparing
 * the exact requests that reach the test server. ensure_dir fills that memory, while delete_item
 * and forget_dir empty it. Since take_requests also clears the record, each expectation covers
 * what was sent since the previous one.
 */
#include "engine/tests/dav/cloud_test.h"

namespace nimbrale {
namespace {

using RemoteFolders = CloudTest;

TEST_F(RemoteFolders, AreMadeTopDownAndOnlyOnce) {
  remote.make_folder("a");
  must(client.ensure_dir("/a/b/c/"));
  EXPECT_TRUE(remote.exists("a/b/c"));
  // The folder a already exists on the server but the client does not know it, so it asks anyway
  // and accepts the answer.
  EXPECT_THAT(take_requests(), ElementsAre("MKCOL a", "MKCOL b", "MKCOL c"));

  for (const char* known : {"a/b/c", "a/b", "", "//"}) must(client.ensure_dir(known));
  EXPECT_THAT(take_requests(), IsEmpty());
}

TEST_F(RemoteFolders, AreMadeAgainOnceDeletedOrForgotten) {
  const auto ensure_all = [&] {
    server.clear_requests();
    // These names share their first letter on purpose: deleting "a" must forget "a/b" but neither
    // "a b" nor "ab", which are siblings.
    for (const char* rel : {"a/b", "a b", "ab"}) must(client.ensure_dir(rel));
    return take_requests();
  };
  ensure_all();

  must(client.delete_item("a"));
  EXPECT_THAT(ensure_all(), ElementsAre("MKCOL a", "MKCOL b"));

  // The folder is already gone from the server, yet the deletion succeeds and still clears the
  // memory.
  remote.remove("ab");
  must(client.delete_item("ab"));
  EXPECT_THAT(ensure_all(), ElementsAre("MKCOL ab"));

  // A refused deletion leaves the folders in place, so they must stay remembered.
  answer({"DELETE"}, 423);
  EXPECT_EQ(must_fail_as<EngineError::Http>(client.delete_item("a")).status, 423);
  EXPECT_THAT(ensure_all(), IsEmpty());

  client.forget_dir("/");
  // Forgetting the root forgets all: a, a/b, "a b" and ab make four requests.
  EXPECT_EQ(ensure_all().size(), 4U);
}

TEST_F(RemoteFolders, GetBackTheParentsThatVanished) {
  must(client.ensure_dir("x/y"));
  remote.remove("x");
  server.clear_requests();

  must(client.ensure_dir("x/y/z"));
  EXPECT_TRUE(remote.exists("x/y/z"));
  // The client still believes in x/y and tries z first. On refusal it climbs to y and x, then
  // comes back down through y and z.
  EXPECT_THAT(take_requests(), ElementsAre("MKCOL z", "MKCOL y", "MKCOL x", "MKCOL y", "MKCOL z"));
}

TEST_F(RemoteFolders, AreNotRememberedWhenTheyCouldNotBeMade) {
  answer({"MKCOL", "solo"}, 409);
  EXPECT_EQ(must_fail(client.ensure_dir("solo")).text(), "MKCOL solo : réponse 409");
  // A folder at the root has no parent to create, so the refusal is final after one request.
  EXPECT_THAT(take_requests(), ElementsAre("MKCOL solo"));
  EXPECT_EQ(must_fail(client.ensure_dir("a/solo")).text(), "MKCOL a/solo : réponse 409");

  server.clear_faults();
  must(client.ensure_dir("a/solo"));
  EXPECT_TRUE(remote.exists("a/solo"));
}

}  // namespace
}  // namespace nimbrale

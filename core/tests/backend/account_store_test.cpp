/*
 * Checks that the store keeps one sealed account, that a reader never catches a half-made
 * replacement, and that doubtful content loads as no account. Each test has its own directory, and
 * reads or writes account.dat there directly to see past the store.
 */
#include "core/src/backend/account_store.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/src/system/secrets.h"
#include "platform/testing/scoped_env.h"
#include "tests/support/expect.h"
#include "tests/support/temp_dir.h"

namespace nimbrale {
namespace {

class AccountFile : public testing::Test {
 protected:
  TempDir dir_;
  TempDir home_;
  // Declared after home_ because it takes its path: members are built in the order of their
  // declaration.
  platform::test::ScopedEnv keys_{"XDG_DATA_HOME", home_.path().bytes()};
  AccountStore store_{Kind::Serveur, dir_.path()};
};

TEST_F(AccountFile, HoldsTheLastAccountSealed) {
  const Account account{"https://a.example/", "é", "p\"w", "id"};
  must(store_.save({"1", "2", "3", "4"}));
  must(store_.save(account));
  EXPECT_EQ(store_.load(), account);
  EXPECT_EQ(must(platform::unseal(dir_.read("account.dat"))),
            R"({"server":"https://a.example/","login":"é","app_password":"p\"w","user_id":"id"})");

  store_.remove();
  EXPECT_FALSE(store_.load());
  EXPECT_TRUE(dir_.snapshot().empty());
}

TEST_F(AccountFile, IsReplacedWhileAnotherThreadKeepsReadingIt) {
  const Account account{"s", "l", "p", "u"};
  must(store_.save(account));
  const std::jthread reader([&](const std::stop_token& stop) {
    while (!stop.stop_requested()) {
      EXPECT_EQ(store_.load(), account);
      std::this_thread::yield();
    }
  });
  for (int i = 0; i < 50; ++i) must(store_.save(account));
}

TEST_F(AccountFile, WhatCannotBeTrustedIsNoAccount) {
  // Left without its closing brace so that each ending completes it: with "}" alone the object
  // lacks user_id, and the load answers nothing.
  const std::string start = R"({"login":"l","server":"s","app_password":"p")";
  const std::pair<std::string, bool> cases[] = {
      {R"(, "user_id":"u", "added_later":[1]} )", true},
      {"}", false},
      {R"(,"user_id":"u","login":"m"})", false},
      {R"(,"user_id":"u"}{})", false},
      {",\"user_id\":\"\xFF\"}", false},
  };
  for (const auto& [end, readable] : cases) {
    dir_.write("account.dat", must(platform::seal(start + end)));
    EXPECT_EQ(store_.load().has_value(), readable) << end;
  }
  // The one ending that loads when sealed is written here in clear, so only the missing seal can
  // make the load fail.
  dir_.write("account.dat", start + cases[0].first);
  EXPECT_FALSE(store_.load());
}

}  // namespace
}  // namespace nimbrale

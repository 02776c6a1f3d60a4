#pragma once

#include <gmock/gmock.h>

#include <optional>

#include "devserver/testing/test_server.h"
#include "platform/testing/child_process.h"
#include "platform/testing/scoped_env.h"
#include "tests/support/expect.h"

namespace nimbrale {

/// The surroundings of the real program: a server, a data folder, and a folder "Devis été" that the
/// user chooses whenever asked for one.
class ProgramTest : public testing::Test {
 protected:
  using ChildProcess = platform::test::ChildProcess;
  using ScopedEnv = platform::test::ScopedEnv;

  ProgramTest() {
    temp_.write("Devis été/devis.txt", "mille euros");
    temp_.write("choix", temp_.at("Devis été").bytes());
  }

  void TearDown() override {
    if (!HasFailure()) return;
    for (const char* file : {"output", "données/connecteur.log"}) {
      if (temp_.exists(file)) std::cerr << file << ":\n" << temp_.read(file);
    }
  }

  /// What the user does in the browser.
  void consent() {
    ASSERT_TRUE(eventually([&] { return server_.grant_login(); }));
  }

  static int await_exit(ChildProcess& process) {
    EXPECT_TRUE(eventually([&] { return process.exit_code().has_value(); }));
    return process.exit_code().value();
  }

  TempDir temp_;
  devserver::TestServer server_;
  ScopedEnv server_address_{"NBRL_SERVER", server_.url()};
  ScopedEnv computer_{"NBRL_COMPUTER", "ACCUEIL"};
  ScopedEnv data_dir_{"NBRL_DATA_DIR", temp_.at("données").bytes()};
  ScopedEnv service_dir_{"NBRL_SERVICE_DIR", temp_.at("service").bytes()};
  ScopedEnv pick_file_{"NBRL_TEST_PICK_FILE", temp_.at("choix").bytes()};
  std::optional<ChildProcess> program_;
};

}  // namespace nimbrale

/*
 * Checks how the startup code picks the computer name, the server address and the service's data
 * folder from environment variables, a host name file and built-in values. Each case sets or
 * clears the variables through scoped objects, then calls the function under test while they are
 * alive.
 */
#include "core/src/startup/environment.h"

#include <gtest/gtest.h>

#include "base/src/settings.h"
#include "platform/testing/disk.h"
#include "platform/testing/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace nimbrale {
namespace {

using platform::test::non_unicode_name;
using platform::test::ScopedEnv;

TEST(ComputerName, ComesFromTheFirstSourceThatIsPresent) {
  using Text = std::optional<std::string>;
  // Columns are our variable, the system's, the file's content and the expected name. A variable's
  // spaces are kept, while the file loses its no-break space and line end. A variable that is not
  // Unicode gives way to the next source, but a file that is not UTF-8 leads to "PC".
  const std::tuple<Text, Text, Text, std::string> cases[] = {
      {" Accueil ", "POSTE-1", "hôte", " Accueil "},
      {"", "POSTE-1", "hôte", "PC"},
      {non_unicode_name(), "POSTE-1", "hôte", "POSTE-1"},
      {{}, "", "hôte", "PC"},
      {{}, {}, "\u00A0hôte\r\n", "hôte"},
      {{}, {}, "h\xFF", "PC"},
      {{}, {}, {}, "PC"},
  };
  for (const auto& [ours, systems, file, name] : cases) {
    const TempDir dir;
    if (file) dir.write("hostname", *file);
    const ScopedEnv first("NBRL_COMPUTER", ours);
    const ScopedEnv second("COMPUTERNAME", systems);
    EXPECT_EQ(computer_name(dir.at("hostname")), name);
  }
}

TEST(Environment, FallsBackOnTheBuiltInValues) {
  const ScopedEnv no_server("NBRL_SERVER", std::nullopt);
  const ScopedEnv no_folder("ProgramData", std::nullopt);
  EXPECT_EQ(server_address(), settings::kDefaultServer);
  EXPECT_EQ(default_service_data_dir(), platform::Path("C:\\ProgramData") / "Nimbrale");

  const ScopedEnv server("NBRL_SERVER", "");
  const ScopedEnv folder("ProgramData", "ailleurs");
  EXPECT_EQ(server_address(), "");
  EXPECT_EQ(default_service_data_dir(), platform::Path("ailleurs") / "Nimbrale");
}

}  // namespace
}  // namespace nimbrale

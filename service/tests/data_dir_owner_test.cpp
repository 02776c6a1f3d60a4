/*
 * Checks how `claim_data_dir` settles who owns the data folder, by scripting the system's answers.
 * Each test fills a `System` with the owner to be read and the result of taking the folder over,
 * then compares the outcome or the full error text. The link test also needs a real disk, since a
 * link has to exist there to be recognised.
 */
#include "service/src/data_dir_owner.h"

#include <gmock/gmock.h>

#include "platform/src/system/file_system.h"
#include "platform/testing/disk.h"
#include "tests/support/expect.h"
#include "tests/support/temp_dir.h"

namespace nimbrale::service {
namespace {

using platform::FolderOwner;
using platform::SystemError;
using platform::SystemResult;

// The kind, the code and the text: the expected messages below show the last two as "Accès refusé.
// (os error 5)".
const SystemError kDenied{SystemError::Kind::PermissionDenied, 5, "Accès refusé."};

// What the system answers to the reading of the owner, and to taking it.
struct System {
  SystemResult<FolderOwner> owner;
  SystemResult<void> taking;
  // Counted so that a test can tell a folder that was accepted from one that was needlessly taken.
  int takes = 0;

  // The lambdas point back to this object, so it must outlive the calls it returns.
  OwnerCalls calls() {
    return {.read = [this](const auto&) { return owner; },
            .take =
                [this](const auto&) {
                  ++takes;
                  return taking;
                }};
  }
};

TEST(DataDirOwner, IsKeptWhenTheSystemHasItAndTakenFromAnyoneElse) {
  System accepted{.owner = FolderOwner::System};
  EXPECT_EQ(must(claim_data_dir(platform::Path("D"), accepted.calls())), Ownership::Accepted);
  EXPECT_EQ(accepted.takes, 0);

  System taken{.owner = FolderOwner::SomeoneElse};
  EXPECT_EQ(must(claim_data_dir(platform::Path("D"), taken.calls())), Ownership::TakenOver);
  EXPECT_EQ(taken.takes, 1);
}

TEST(DataDirOwner, RefusesAFolderThatItCannotClaim) {
  const std::pair<System, std::string> cases[] = {
      {{.owner = fail(kDenied)}, "propriétaire illisible (Accès refusé. (os error 5))"},
      {{.owner = FolderOwner::SomeoneElse, .taking = fail(kDenied)},
       "il appartient à un autre utilisateur et n'a pas pu lui être repris (Accès refusé. (os "
       "error 5))"},
  };
  // Each case is copied because `calls()` needs a `System` that is not const.
  for (auto [system, why] : cases) {
    EXPECT_EQ(
        must_fail(claim_data_dir(platform::Path("C:\\ProgramData\\Nimbrale"), system.calls())),
        "dossier de données C:\\ProgramData\\Nimbrale : " + why);
  }
}

TEST(DataDirOwner, RefusesALinkThatItsMakerCouldPointElsewhere) {
  const TempDir temp;
  const platform::Path folder = temp.path() / "vrai";
  const platform::Path link = temp.path() / "lien";
  must(platform::create_directories(folder));
  if (!platform::test::make_link(link, folder)) GTEST_SKIP() << "no links on this system";
  // The owner is an accepted one, so the refusal can come from the link alone. The last check
  // claims the real folder with the same answers and succeeds.
  System system{.owner = FolderOwner::System};

  EXPECT_EQ(must_fail(claim_data_dir(link, system.calls())),
            "dossier de données " + link.display() +
                " : c'est un lien vers un autre dossier, donnez un vrai dossier");
  EXPECT_EQ(must(claim_data_dir(folder, system.calls())), Ownership::Accepted);
}

}  // namespace
}  // namespace nimbrale::service

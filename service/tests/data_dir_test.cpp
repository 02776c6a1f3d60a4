#include "service/src/data_dir.h"

#include <gmock/gmock.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/src/system/file_system.h"
#include "tests/support/expect.h"
#include "tests/support/temp_dir.h"

namespace nimbrale::service {
namespace {

using platform::FileType;
using platform::HeldFacts;
using platform::Path;
using platform::SystemError;
using platform::SystemResult;
using testing::ElementsAre;

const SystemError kDenied{SystemError::Kind::PermissionDenied, 5, "Accès refusé."};
const SystemError kExists{SystemError::Kind::AlreadyExists, 183, "Impossible de créer un fichier."};
const HeldFacts kSystemsFolder{
    .type = FileType::Directory, .owner_id = "S-1-5-32-544", .owned_by_system = true};
const HeldFacts kBobsFolder{.type = FileType::Directory, .owner_id = "S-1-5-21-1-2-3-1001"};
const Path kDataDir = Path("ProgramData") / "Nimbrale";

// What is at the path, and what the system answers to each call. Every call is noted.
struct Disk {
  std::optional<HeldFacts> found;
  std::map<std::string, SystemResult<HeldFacts>> children;  ///< What the folder holds.
  std::set<std::string> refused;
  std::vector<std::string> calls;

  SystemResult<void> call(const std::string& name) {
    calls.push_back(name);
    if (refused.contains(name)) return fail(kDenied);
    return {};
  }

  class Held final : public platform::HeldItem {
   public:
    explicit Held(Disk& disk) : disk_(disk) {}
    SystemResult<HeldFacts> facts() override {
      TRY(disk_.call("facts"));
      return *disk_.found;
    }
    SystemResult<void> keep_to_system() override { return disk_.call("keep"); }
    SystemResult<void> rename_to(const Path& destination) override {
      TRY(disk_.call("rename " + destination.bytes()));
      disk_.found.reset();
      return {};
    }

   private:
    Disk& disk_;
  };

  DataDirCalls calls_to_system() {
    return {.create = [this](const Path&) -> SystemResult<void> {
              TRY(call("create"));
              if (found) return fail(kExists);
              found = kSystemsFolder;
              return {};
            },
            .hold = [this](const Path&) -> SystemResult<std::unique_ptr<platform::HeldItem>> {
              TRY(call("hold"));
              return std::make_unique<Held>(*this);
            },
            .list = [this](const Path&) -> SystemResult<std::vector<std::string>> {
              TRY(call("list"));
              std::vector<std::string> names;
              for (const auto& [name, facts] : children) names.push_back(name);
              return names;
            },
            .read_facts = [this](const Path& path) -> SystemResult<HeldFacts> {
              return children.at(std::string(path.file_name()));
            }};
  }

  TextResult<PreparedDataDir> prepare(const Trust& trust = Trust()) {
    return prepare_data_dir(kDataDir, "Nimbrale écarté", trust, calls_to_system());
  }
};

const std::string kAside = (Path("ProgramData") / "Nimbrale écarté").bytes();

TEST(DataDir, IsMadeOrKeptForTheSystemAndTheAdministrators) {
  Disk nothing;
  const PreparedDataDir made = must(nothing.prepare());
  EXPECT_EQ(made.set_aside, std::nullopt);
  EXPECT_THAT(nothing.calls, ElementsAre("create"));

  // Its list is written again, through the handle that was judged.
  Disk theirs{.found = kSystemsFolder,
              .children = {{"state.db", kSystemsFolder},
                           {"disparu", fail(SystemError{SystemError::Kind::NotFound})}}};
  EXPECT_EQ(must(theirs.prepare()).set_aside, std::nullopt);
  EXPECT_THAT(theirs.calls, ElementsAre("create", "hold", "facts", "list", "keep"));

  Disk trusted_in_tests{.found = kBobsFolder};
  EXPECT_EQ(must(trusted_in_tests.prepare(Trust({kBobsFolder.owner_id}))).set_aside, std::nullopt);

  Disk unwritable{.found = kSystemsFolder, .refused = {"keep"}};
  EXPECT_EQ(must(unwritable.prepare()).rights_not_set, "Accès refusé. (os error 5)");
}

TEST(DataDir, WhatSomeoneElseMadeIsSetAsideAndReplaced) {
  const HeldFacts planted[] = {
      kBobsFolder,
      {.type = FileType::File, .owner_id = kBobsFolder.owner_id},
      {.type = FileType::Link, .owner_id = kBobsFolder.owner_id},
      // Nothing but a folder can be the data folder, whoever made it.
      {.type = FileType::File, .owner_id = "S-1-5-18", .owned_by_system = true},
  };
  for (const HeldFacts& facts : planted) {
    Disk disk{.found = facts};
    EXPECT_EQ(must(disk.prepare()).set_aside, Path(kAside)) << facts.owner_id;
    EXPECT_THAT(disk.calls, ElementsAre("create", "hold", "facts", "rename " + kAside, "create"));
    EXPECT_EQ(disk.found->owner_id, kSystemsFolder.owner_id);
  }
}

// As an earlier version left it: the folder taken over, the files that its maker planted still his.
TEST(DataDir, AFolderOfTheSystemWithAnotherUsersFileInItIsSetAside) {
  const SystemResult<HeldFacts> planted[] = {kBobsFolder, fail(kDenied)};
  for (const auto& file : planted) {
    Disk disk{.found = kSystemsFolder,
              .children = {{"service.log", kSystemsFolder}, {"state.db", file}}};
    EXPECT_EQ(must(disk.prepare()).set_aside, Path(kAside));
    EXPECT_THAT(disk.calls, testing::Not(testing::Contains("keep")));
  }
}

TEST(DataDir, RefusesToStartWithWhatItCannotJudgeOrReplace) {
  const std::pair<Disk, std::string> cases[] = {
      {{.refused = {"create"}}, "création impossible (Accès refusé. (os error 5))"},
      {{.found = kBobsFolder, .refused = {"hold"}},
       "ouverture impossible (Accès refusé. (os error 5))"},
      {{.found = kBobsFolder, .refused = {"facts"}},
       "propriétaire illisible (Accès refusé. (os error 5))"},
      {{.found = kBobsFolder, .refused = {"rename " + kAside}},
       "créé par un autre utilisateur, il n'a pas pu être mis de côté (Accès refusé. (os error "
       "5))"},
      // What the administrators point elsewhere could be changed while the service writes there.
      {{.found =
            HeldFacts{.type = FileType::Link, .owner_id = "S-1-5-18", .owned_by_system = true}},
       "c'est un lien vers un autre dossier, donnez un vrai dossier"},
  };
  for (auto [disk, why] : cases) {
    EXPECT_EQ(must_fail(disk.prepare()), "dossier de données " + kDataDir.display() + " : " + why);
    EXPECT_THAT(disk.calls, testing::Not(testing::Contains("keep")));
  }
}

// On this system's own disk, where the test's user stands for the system on Linux and, under
// Wine, which gives every file to that one user, for someone else.
TEST(DataDir, OnTheDiskIsMadeOnceThenKeptOnlyForTheSystem) {
  const TempDir temp;
  const Path dir = temp.path() / "données";
  EXPECT_EQ(must(prepare_data_dir(dir, "écarté", Trust())).set_aside, std::nullopt);
  temp.write("données/state.db", "index");
  const bool for_the_system = must(must(platform::hold_item(dir))->facts()).owned_by_system;

  const PreparedDataDir again = must(prepare_data_dir(dir, "écarté", Trust()));
  EXPECT_TRUE(platform::is_directory(dir));
  if (for_the_system) {
    EXPECT_EQ(again.set_aside, std::nullopt);
    EXPECT_EQ(temp.read("données/state.db"), "index");
  } else {
    EXPECT_EQ(again.set_aside, temp.path() / "écarté");
    EXPECT_EQ(temp.read("écarté/state.db"), "index");
    EXPECT_FALSE(temp.exists("données/state.db"));
  }
}

}  // namespace
}  // namespace nimbrale::service

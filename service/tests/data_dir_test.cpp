/*
 * Checks how `prepare_data_dir` makes, keeps or replaces the service's data folder. Most tests run
 * it on `Disk`, a model in memory that answers each system call, notes its name and can deny it,
 * so they can compare the exact order of calls as well as the result. The last two use a real
 * temporary folder, because moving and links have to work there too. Throughout, `kSystems` stands
 * for what may stay and `kBobs` for what another user made.
 */
#include "service/src/data_dir.h"

#include <gmock/gmock.h>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/src/system/file_system.h"
#include "platform/testing/disk.h"
#include "tests/support/expect.h"
#include "tests/support/temp_dir.h"

namespace nimbrale::service {
namespace {

using platform::FileType;
using platform::HeldFacts;
using platform::Path;
using platform::SystemError;
using platform::SystemResult;
using testing::Contains;
using testing::ElementsAre;
using testing::Not;

const SystemError kDenied{SystemError::Kind::PermissionDenied, 5, "Accès refusé."};
const SystemError kExists{SystemError::Kind::AlreadyExists, 183, "Impossible de créer un fichier."};
const SystemError kGone{SystemError::Kind::NotFound, 2, "Fichier introuvable."};
// The identifier is that of the Administrators group, which `Trust` accepts by default. The one in
// `kBobs` is accepted only where a test adds it.
const HeldFacts kSystems{
    .type = FileType::Directory, .owner_id = "S-1-5-32-544", .owned_by_system = true};
const HeldFacts kBobs{.type = FileType::Directory, .owner_id = "S-1-5-21-1-2-3-1001"};
const HeldFacts kBobsFile{.type = FileType::File, .owner_id = kBobs.owner_id};
const Path kDataDir = Path("ProgramData") / "Nimbrale";
constexpr char kWhen[] = "2027-01-03 14h11m37s";
// A full path beside the data folder, whereas `kEntriesFolder` is a bare name to be used inside
// it. Both lack the drawn part, which `aside_as` and `entries_folder_as` add.
const std::string kAside = (Path("ProgramData") / "Nimbrale écarté 2027-01-03 14h11m37s").bytes();
const std::string kEntriesFolder = "écartés 2027-01-03 14h11m37s";

// What is at the path and in the folder, and what the system answers to each call. Every call that
// may change the disk is noted; an item's calls are noted with its name.
struct Disk {
  std::optional<HeldFacts> found;
  std::map<std::string, SystemResult<HeldFacts>> children;  ///< What the folder holds.
  // Matched against the whole noted text: "hold" denies opening the data folder, while "hold
  // intrus" denies opening that one item.
  std::set<std::string> refused;                            ///< Calls that are denied.
  std::set<std::string> taken;  ///< Names beside and inside the folder that another user made.
  std::map<std::string, HeldFacts> when_held;  ///< What an item's handle tells, if not the same.
  std::function<void(Disk&)> on_keep;          ///< What happens while the rights are written.
  std::vector<std::string> calls;
  std::map<std::string, std::string> moved;  ///< Item -> where it went.
  int draws = 0;

  // The call is noted before it is denied, so a refused attempt shows in `calls` too.
  SystemResult<void> call(const std::string& name) {
    calls.push_back(name);
    if (refused.contains(name)) return fail(kDenied);
    return {};
  }

  class HeldFolder final : public platform::HeldItem {
   public:
    explicit HeldFolder(Disk& disk) : disk_(disk) {}
    SystemResult<HeldFacts> facts() override {
      // `found` must hold a value by now: the folder can be held only after it was found or
      // created.
      TRY(disk_.call("facts"));
      return *disk_.found;
    }
    SystemResult<void> keep_to_system() override {
      // Runs before the call is noted and answered, so what it adds to the folder is there for a
      // later `list`.
      if (disk_.on_keep) disk_.on_keep(disk_);
      return disk_.call("keep");
    }
    SystemResult<void> rename_to(const Path& destination) override {
      TRY(disk_.call("rename " + destination.bytes()));
      // Only the last part of the path is compared, so `taken` holds names and not paths. The
      // check follows the noting, which lets a test see each name that was tried.
      if (disk_.taken.contains(std::string(destination.file_name()))) return fail(kExists);
      // The data folder's path is free again and its contents went with it, so the next "create"
      // succeeds and starts from an empty folder.
      disk_.found.reset();
      disk_.children.clear();
      return {};
    }

   private:
    Disk& disk_;
  };

  class HeldChild final : public platform::HeldItem {
   public:
    HeldChild(Disk& disk, std::string name) : disk_(disk), name_(std::move(name)) {}
    SystemResult<HeldFacts> facts() override {
      // Lets the handle answer differently from the path, as when the path cannot be read but the
      // opened item can. This reading is not noted, unlike that of the folder.
      if (disk_.when_held.contains(name_)) return disk_.when_held.at(name_);
      return disk_.children.at(name_);
    }
    SystemResult<void> keep_to_system() override { return disk_.call("keep " + name_); }
    SystemResult<void> rename_to(const Path& destination) override {
      TRY(disk_.call("move " + name_));
      disk_.moved[name_] = destination.bytes();
      disk_.children.erase(name_);
      return {};
    }

   private:
    Disk& disk_;
    std::string name_;
  };

  DataDirCalls calls_to_system() {
    return {.create = [this](const Path& path) -> SystemResult<void> {
              // Any path but the data folder's is taken for the folder that receives the moved
              // items. It is not added to `children`, so the tests' checks of what remains do not
              // show it.
              if (path != kDataDir) {
                const std::string name(path.file_name());
                TRY(call("create " + name));
                if (taken.contains(name)) return fail(kExists);
                return {};
              }
              TRY(call("create"));
              // An existing folder answers AlreadyExists. That is the answer after which the tests
              // expect the folder to be held and judged, whereas a denial ends the preparation.
              if (found) return fail(kExists);
              found = kSystems;
              return {};
            },
            .hold = [this](const Path& path) -> SystemResult<std::unique_ptr<platform::HeldItem>> {
              if (path == kDataDir) {
                TRY(call("hold"));
                return std::make_unique<HeldFolder>(*this);
              }
              const std::string name(path.file_name());
              TRY(call("hold " + name));
              if (!children.contains(name)) return fail(kGone);
              return std::make_unique<HeldChild>(*this, name);
            },
            .list = [this](const Path&) -> SystemResult<std::vector<std::string>> {
              TRY(call("list"));
              std::vector<std::string> names;
              // The map is sorted, so items are listed in the order of their names, whatever order
              // a test wrote them in. The expected calls rely on this.
              for (const auto& [name, facts] : children) names.push_back(name);
              return names;
            },
            .read_facts = [this](const Path& path) -> SystemResult<HeldFacts> {
              // Reading by path is not noted, since it changes nothing. An item found acceptable
              // this way therefore leaves no trace in `calls`.
              const auto child = children.find(std::string(path.file_name()));
              if (child == children.end()) return fail(kGone);
              return child->second;
            },
            .draw_name_part = [this] { return "r" + std::to_string(++draws); }};
  }

  TextResult<PreparedDataDir> prepare(const Trust& trust = Trust()) {
    return prepare_data_dir(kDataDir, kWhen, trust, calls_to_system());
  }
};

// `aside_as(2)` gives the path that ends in "Nimbrale écarté 2027-01-03 14h11m37s r2".
std::string aside_as(int draw) { return kAside + " r" + std::to_string(draw); }

std::string entries_folder_as(int draw) {
  return (kDataDir / (kEntriesFolder + " r" + std::to_string(draw))).bytes();
}

TEST(DataDir, IsMadeOrKeptForTheSystemAndTheAdministrators) {
  Disk nothing;
  const PreparedDataDir made = must(nothing.prepare());
  EXPECT_EQ(made.set_aside, std::nullopt);
  EXPECT_THAT(nothing.calls, ElementsAre("create"));

  // Its list is written again, through the handle that was judged, before what it holds is.
  Disk theirs{.found = kSystems, .children = {{"state.db", kSystems}, {"disparu", fail(kGone)}}};
  // "disparu" is listed but gone when its facts are read. It is passed over: no "hold" follows,
  // and no folder for moved items is made.
  const PreparedDataDir kept = must(theirs.prepare());
  EXPECT_EQ(kept.set_aside, std::nullopt);
  EXPECT_EQ(kept.entries_folder, std::nullopt);
  EXPECT_THAT(theirs.calls, ElementsAre("create", "hold", "facts", "keep", "list"));

  // The added account makes both the folder and the file acceptable, although neither belongs to
  // the system.
  Disk trusted_in_tests{.found = kBobs, .children = {{"state.db", kBobsFile}}};
  EXPECT_EQ(must(trusted_in_tests.prepare(Trust({kBobs.owner_id}))).set_aside, std::nullopt);
  EXPECT_TRUE(trusted_in_tests.moved.empty());

  // Rights that cannot be written do not stop the service: the preparation succeeds and hands the
  // reason back.
  Disk unwritable{.found = kSystems, .refused = {"keep"}};
  EXPECT_EQ(must(unwritable.prepare()).rights_not_set, "Accès refusé. (os error 5)");
}

TEST(DataDir, WhatSomeoneElseMadeIsSetAsideAndReplaced) {
  const HeldFacts planted[] = {
      kBobs,
      kBobsFile,
      {.type = FileType::Link, .owner_id = kBobs.owner_id},
      // Nothing but a folder can be the data folder, whoever made it.
      {.type = FileType::File, .owner_id = "S-1-5-18", .owned_by_system = true},
  };
  for (const HeldFacts& facts : planted) {
    // The file inside belongs to the system, yet the folder is not listed: a folder that fails the
    // judgement goes whole, whatever it holds.
    Disk disk{.found = facts, .children = {{"state.db", kSystems}}};
    EXPECT_EQ(must(disk.prepare()).set_aside, Path(aside_as(1))) << facts.owner_id;
    EXPECT_THAT(disk.calls,
                ElementsAre("create", "hold", "facts", "rename " + aside_as(1), "create"));
    // These are the facts of the folder created after the move, not of the one set aside.
    EXPECT_EQ(disk.found->owner_id, kSystems.owner_id);
  }
}

// He may plant the name of every second to come, and the first names drawn too: the service
// starts all the same. Only a run of taken names that no guess gives stops it.
TEST(DataDir, TheNameSetAsideIsDrawnAgainWhileTaken) {
  // The name without a drawn part is taken too, but the calls show that it is not even tried: the
  // first attempt already ends in "r1".
  Disk planted{
      .found = kBobs,
      .taken = {std::string(Path(kAside).file_name()), std::string(Path(aside_as(1)).file_name()),
                std::string(Path(aside_as(2)).file_name())}};
  EXPECT_EQ(must(planted.prepare()).set_aside, Path(aside_as(3)));
  EXPECT_THAT(planted.calls,
              ElementsAre("create", "hold", "facts", "rename " + aside_as(1),
                          "rename " + aside_as(2), "rename " + aside_as(3), "create"));

  Disk every{.found = kBobs};
  // Takes "r1" to "r8". The eighth refusal is the last, and its error is the one reported; `draws`
  // confirms that no ninth name was drawn.
  for (int draw = 1; draw <= 8; ++draw) every.taken.emplace(Path(aside_as(draw)).file_name());
  EXPECT_EQ(must_fail(every.prepare()),
            "dossier de données " + kDataDir.display() +
                " : créé par un autre utilisateur, il n'a pas pu être mis de côté (Impossible de "
                "créer un fichier. (os error 183))");
  EXPECT_EQ(every.draws, 8);

  // The folder for moved items follows the same rule inside the data folder: "r1" is taken, so
  // "r2" is used.
  Disk inside{
      .found = kSystems, .children = {{"intrus", kBobs}}, .taken = {kEntriesFolder + " r1"}};
  EXPECT_EQ(must(inside.prepare()).entries_folder, Path(entries_folder_as(2)));
}

// An upgrade from the release that took over only the folder: what its maker put there goes,
// whatever its name, and the service keeps its account, its folders and the question it holds.
TEST(DataDir, InAFolderOfTheSystemOnlyAnotherUsersItemsAreMovedOut) {
  // The three items of the system are accepted by path. The two that cannot be read by path are
  // opened: "lu par le handle" then proves to be the system's and stays, while "illisible" stays
  // unreadable and is moved out like another user's.
  Disk disk{.found = kSystems,
            .children = {{"state.db", kSystems},
                         {"account.dat", kSystems},
                         {"service.log", kSystems},
                         {"ipc.json", kBobs},
                         {"state.db-wal", kBobsFile},
                         {"illisible", fail(kDenied)},
                         {"lu par le handle", fail(kDenied)}},
            .when_held = {{"lu par le handle", kSystems}}};
  const PreparedDataDir prepared = must(disk.prepare());
  EXPECT_EQ(prepared.set_aside, std::nullopt);
  EXPECT_EQ(prepared.entries_folder, Path(entries_folder_as(1)));
  // The receiving folder is created once, just before the first move. Here that is for
  // "illisible", which sorts before "ipc.json".
  EXPECT_THAT(disk.calls, ElementsAre("create", "hold", "facts", "keep", "list", "hold illisible",
                                      "create " + kEntriesFolder + " r1", "move illisible",
                                      "hold ipc.json", "move ipc.json", "hold lu par le handle",
                                      "hold state.db-wal", "move state.db-wal"));
  EXPECT_EQ(disk.moved["ipc.json"], (Path(entries_folder_as(1)) / "ipc.json").bytes());
  ASSERT_EQ(prepared.entries_set_aside.size(), 3U);
  // Entry 0 is "illisible": its owner could not be read, so none is given.
  EXPECT_EQ(prepared.entries_set_aside[0].owner_id, std::nullopt);
  EXPECT_EQ(prepared.entries_set_aside[1].name, "ipc.json");
  EXPECT_EQ(prepared.entries_set_aside[1].owner_id, kBobs.owner_id);
  EXPECT_THAT(disk.children,
              ElementsAre(testing::Key("account.dat"), testing::Key("lu par le handle"),
                          testing::Key("service.log"), testing::Key("state.db")));

  // An index that he wrote would say what is protected: it goes like any other of his files.
  Disk his_index{.found = kSystems,
                 .children = {{"account.dat", kSystems}, {"state.db", kBobsFile}}};
  must(his_index.prepare());
  EXPECT_THAT(his_index.moved, ElementsAre(testing::Key("state.db")));
}

// A file made while the list was written was made with the rights of before, and its own.
TEST(DataDir, AnItemMadeBeforeTheRightsTookHoldIsMovedOutToo) {
  // The file appears during "keep". It is found only because the folder is listed after its rights
  // are written; the other order would miss it.
  Disk disk{.found = kSystems, .children = {{"state.db", kSystems}}, .on_keep = [](Disk& self) {
              self.children.emplace("à l'instant", kBobsFile);
            }};
  const PreparedDataDir prepared = must(disk.prepare());
  EXPECT_EQ(prepared.set_aside, std::nullopt);
  EXPECT_THAT(disk.moved, ElementsAre(testing::Key("à l'instant")));
}

// Rather than run with his item in it, the folder goes whole, as a folder of his would.
TEST(DataDir, AFolderOfTheSystemGoesWholeWhenAnItemOfHisCannotBeMovedOut) {
  const std::string not_moved =
      "« intrus », d'un autre utilisateur, impossible à écarter (Accès refusé. (os error 5))";
  // Each case denies one step of moving an item out. A failed "list" has a reason of its own,
  // since no item is known yet; the other steps share the text that names the item.
  const std::pair<std::string, std::string> cases[] = {
      {"list", "contenu illisible (Accès refusé. (os error 5))"},
      {"hold intrus", not_moved},
      {"create " + kEntriesFolder + " r1", not_moved},
      {"move intrus", not_moved},
  };
  for (const auto& [call, why] : cases) {
    Disk disk{.found = kSystems,
              .children = {{"state.db", kSystems}, {"intrus", kBobs}},
              .refused = {call}};
    const PreparedDataDir prepared = must(disk.prepare());
    ASSERT_TRUE(prepared.set_aside) << call;
    // Only the start is compared, because the number depends on the step denied: a name drawn for
    // the receiving folder uses up "r1".
    EXPECT_THAT(prepared.set_aside->bytes(), testing::StartsWith(kAside + " r"));
    EXPECT_EQ(prepared.entry_not_moved, why);
    EXPECT_EQ(disk.found->owner_id, kSystems.owner_id);
    // The system's own "state.db" went along with the rest, so the new folder starts empty.
    EXPECT_TRUE(disk.children.empty());
  }

  // What he removed meanwhile needs no moving.
  Disk removed{.found = kSystems, .children = {{"intrus", kBobs}}};
  auto calls = removed.calls_to_system();
  // The capture copies the former function before the assignment replaces it; calling `calls.hold`
  // inside would make the wrapper call itself.
  calls.hold = [&, hold = calls.hold](const Path& path) {
    removed.children.erase("intrus");
    return hold(path);
  };
  const PreparedDataDir prepared = must(prepare_data_dir(kDataDir, kWhen, Trust(), calls));
  EXPECT_EQ(prepared.set_aside, std::nullopt);
  EXPECT_EQ(prepared.entries_folder, std::nullopt);
}

TEST(DataDir, RefusesToStartWithWhatItCannotJudgeOrReplace) {
  const std::pair<Disk, std::string> cases[] = {
      {{.refused = {"create"}}, "création impossible (Accès refusé. (os error 5))"},
      {{.found = kBobs, .refused = {"hold"}}, "ouverture impossible (Accès refusé. (os error 5))"},
      {{.found = kBobs, .refused = {"facts"}},
       "propriétaire illisible (Accès refusé. (os error 5))"},
      {{.found = kBobs, .refused = {"rename " + aside_as(1)}},
       "créé par un autre utilisateur, il n'a pas pu être mis de côté (Accès refusé. (os error "
       "5))"},
      // What the administrators point elsewhere could be changed while the service writes there.
      {{.found =
            HeldFacts{.type = FileType::Link, .owner_id = "S-1-5-18", .owned_by_system = true}},
       "c'est un lien vers un autre dossier, donnez un vrai dossier"},
  };
  // Copied, since `prepare` changes the disk and the cases are const.
  for (auto [disk, why] : cases) {
    EXPECT_EQ(must_fail(disk.prepare()), "dossier de données " + kDataDir.display() + " : " + why);
    // The rights must not be written on a folder that was not accepted, as it may be someone
    // else's or lead elsewhere.
    EXPECT_THAT(disk.calls, Not(Contains("keep")));
  }
}

// On this system's own disk, where the test's user stands for the system on Linux and, under
// Wine, which gives every file to that one user, for someone else.
TEST(DataDir, OnTheDiskIsMadeOnceThenKeptOnlyForTheSystem) {
  const TempDir temp;
  const Path dir = temp.path() / "données";
  EXPECT_EQ(must(prepare_data_dir(dir, kWhen, Trust())).set_aside, std::nullopt);
  temp.write("données/state.db", "index");
  // The disk itself says which outcome to expect, so the test needs no check for the platform it
  // runs on.
  const bool for_the_system = must(must(platform::hold_item(dir))->facts()).owned_by_system;

  const PreparedDataDir again = must(prepare_data_dir(dir, kWhen, Trust()));
  EXPECT_TRUE(platform::is_directory(dir));
  if (for_the_system) {
    EXPECT_EQ(again.set_aside, std::nullopt);
    EXPECT_EQ(temp.read("données/state.db"), "index");
  } else {
    ASSERT_TRUE(again.set_aside);
    EXPECT_EQ(again.set_aside->parent(), temp.path());
    // The index is moved and not lost: it is read back from the folder set aside, and the new
    // folder does not have it.
    EXPECT_EQ(temp.read(std::string(again.set_aside->file_name()) + "/state.db"), "index");
    EXPECT_FALSE(temp.exists("données/state.db"));
  }
}

// The item that the test names as another user's, moved by the real calls: a folder with what it
// holds, and a link as itself, never what it names.
class HeldAsBobs final : public platform::HeldItem {
 public:
  explicit HeldAsBobs(std::unique_ptr<platform::HeldItem> item) : item_(std::move(item)) {}
  // Only the owner is replaced. The type stays the real one, so a link is still seen as a link,
  // and the other two calls go to the real item.
  SystemResult<HeldFacts> facts() override {
    HeldFacts facts = TRY(item_->facts());
    facts.owner_id = kBobs.owner_id;
    facts.owned_by_system = false;
    return facts;
  }
  SystemResult<void> keep_to_system() override { return item_->keep_to_system(); }
  SystemResult<void> rename_to(const Path& destination) override {
    return item_->rename_to(destination);
  }

 private:
  std::unique_ptr<platform::HeldItem> item_;
};

TEST(DataDir, OnTheDiskAnotherUsersItemsAreMovedIntoAFolderOfTheSystem) {
  const TempDir temp;
  const Path dir = temp.path() / "données";
  must(platform::create_system_folder(dir));
  temp.write("données/state.db", "index");
  temp.write("données/intrus/notes.txt", "à lui");
  temp.mkdir("ailleurs");
  const bool links = platform::test::make_link(dir / "lien", temp.at("ailleurs"));
  // Adds whoever owns the new folder, so that the folder itself passes under any user and only the
  // disguised items are moved.
  const Trust self({must(platform::read_facts(dir)).owner_id});

  DataDirCalls calls;
  calls.hold = [](const Path& path) -> SystemResult<std::unique_ptr<platform::HeldItem>> {
    auto held = TRY(platform::hold_item(path));
    // The data folder keeps its real facts. Disguised as well, it would be set aside whole and no
    // single item would be moved.
    if (path.file_name() == "données") return held;
    return std::make_unique<HeldAsBobs>(std::move(held));
  };
  calls.read_facts = [](const Path& path) -> SystemResult<HeldFacts> {
    HeldFacts facts = TRY(platform::read_facts(path));
    // The reading by path has to agree with the handle: an item accepted here would not be opened
    // at all. "state.db" keeps its real facts and stays.
    if (path.file_name() != "state.db") facts = kBobs;
    return facts;
  };
  const PreparedDataDir prepared = must(prepare_data_dir(dir, kWhen, self, calls));
  ASSERT_TRUE(prepared.entries_folder);
  const std::string aside(prepared.entries_folder->file_name());
  // In a snapshot, a name ending in "/" is a folder and one ending in "@" a link. "notes.txt"
  // moves along with its folder, without being judged itself.
  TempDir::Snapshot expected = {{"state.db", "index"},
                                {aside + "/", ""},
                                {aside + "/intrus/", ""},
                                {aside + "/intrus/notes.txt", "à lui"}};
  if (links) expected.emplace(aside + "/lien@", "");
  EXPECT_EQ(temp.snapshot("données"), expected);
  // The link was moved as a link, so the folder it names is still in its place.
  EXPECT_TRUE(temp.exists("ailleurs"));
}

}  // namespace
}  // namespace nimbrale::service

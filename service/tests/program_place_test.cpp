/*
 * Gives check_program_place access lists made up in memory, so that each way to replace the
 * program is tried without changing rights on a real disk. Tree holds the paths and the lists that
 * differ from an acceptable default; a test overrides the list of one path, runs the check and
 * compares the refusal, which names the account, the right and the path.
 */
#include "service/src/program_place.h"

#include <gmock/gmock.h>

#include <map>

#include "platform/src/system/environment.h"
#include "tests/support/expect.h"

namespace nimbrale::service {
namespace {

using namespace platform;
using testing::HasSubstr;

const Account kSystem{"S-1-5-18", "NT AUTHORITY\\SYSTEM"};
const Account kAdministrators{"S-1-5-32-544", "BUILTIN\\Administrateurs"};
const Account kInstaller{"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464",
                         "NT SERVICE\\TrustedInstaller"};
const Account kUsers{"S-1-5-32-545", "BUILTIN\\Utilisateurs"};
const Account kAuthenticated{"S-1-5-11", "AUTORITE NT\\Utilisateurs authentifiés"};
const Account kBob{"S-1-5-21-1-2-3-1001", "SERVEUR\\bob"};

// Every bit is set, so a grant of kAll includes whichever right the check looks for.
constexpr std::uint32_t kAll = ~0U;

// What only administrators may change, as files under "C:\Program Files" are.
AccessList locked(std::vector<AccessGrant> more = {}) {
  // The grant of 0 to kUsers is deliberate input: an account that is listed without any right must
  // not cause a refusal.
  AccessList list{.owner = kAdministrators,
                  .grants = std::vector<AccessGrant>{
                      {kSystem, kAll}, {kAdministrators, kAll}, {kInstaller, kAll}, {kUsers, 0}}};
  list.grants->insert(list.grants->end(), more.begin(), more.end());
  return list;
}

struct Tree {
  Path above = temporary_directory() / "Programmes";
  Path folder = above / "Nimbrale";
  Path program = folder / "nimbrale-service.exe";

  // Keyed by the bytes of the path. A path without an entry gets the default list from check(),
  // and emplace keeps an entry that is already there.
  std::map<std::string, SystemResult<AccessList>> lists;
  std::vector<std::string> also_trusted;

  TextResult<void> check() const {
    // Every user may create a folder in those above, as in "C:\".
    const auto read = [&](const Path& path) -> SystemResult<AccessList> {
      const auto found = lists.find(path.bytes());
      if (found != lists.end()) return found->second;
      // The same grant to kAuthenticated is refused on the program's own folder, so the default
      // for the program and its folder leaves it out.
      return path == program || path == folder ? locked()
                                               : locked({{kAuthenticated, kAppendContent}});
    };
    // Trust is built anew at each call, so an account added to also_trusted counts from the next
    // check on.
    return check_program_place(program, read, Trust(also_trusted));
  }
};

TEST(ProgramPlace, AllowsWhatOnlyAdministratorsCanChange) {
  Tree tree;
  must(tree.check());
  // Adding a file or a folder above the program's own folder replaces nothing.
  tree.lists.emplace(tree.above.bytes(), locked({{kUsers, kWriteContent | kAppendContent}}));
  must(tree.check());

  // kBob is both the owner and the only account with rights, so trusting his identifier has to
  // settle both.
  tree.lists.emplace(tree.program.bytes(), AccessList{.owner = kBob, .grants = {{{kBob, kAll}}}});
  EXPECT_FALSE(tree.check());
  tree.also_trusted = {kBob.id};
  must(tree.check());
}

TEST(ProgramPlace, RefusesAFolderWhereUsersMayAddFiles) {
  Tree tree;
  tree.lists.emplace(tree.folder.bytes(), locked({{kUsers, kWriteContent}}));
  // The whole message is compared here once; the table of the next test looks only at the part
  // that varies.
  EXPECT_EQ(
      must_fail(tree.check()),
      "installation refusée : BUILTIN\\Utilisateurs peut ajouter des fichiers dans le dossier "
      "« " +
          tree.folder.display() +
          " ». Le service a tous les droits sur ce serveur : placez ses fichiers dans un "
          "dossier que seuls les administrateurs peuvent modifier, comme "
          "C:\\Program Files\\Nimbrale, et installez-le depuis là");
}

TEST(ProgramPlace, RefusesEveryOtherWayToReplaceWhatRuns) {
  const Tree tree;
  // Each text stops at the opening quote, and the loop adds the path and the closing quote. The
  // case with an owner but no grants stands for a file without a list of rights, which is open to
  // everyone, unlike an empty list.
  const struct {
    Path path;
    AccessList list;
    std::string told;
  } cases[] = {
      {tree.program, locked({{kUsers, kWriteContent}}),
       "Utilisateurs peut modifier le programme « "},
      {tree.program, locked({{kBob, kDelete}}), "bob peut supprimer ou renommer le programme « "},
      {tree.program, {.owner = kAdministrators}, "tout le monde peut modifier le programme « "},
      {tree.folder, locked({{kBob, kDeleteChildren}}),
       "bob peut remplacer les fichiers du dossier « "},
      // Beside the program, "nimbrale-service.exe.local" would lend it its libraries.
      {tree.folder, locked({{kAuthenticated, kAppendContent}}),
       "authentifiés peut créer des sous-dossiers dans le dossier « "},
      {tree.folder,
       {.owner = kBob, .grants = locked().grants},
       "bob est propriétaire du dossier « "},
      {tree.above, locked({{kUsers, kDeleteChildren}}),
       "Utilisateurs peut renommer ou remplacer ce que contient le dossier « "},
      {tree.above, locked({{kAuthenticated, kDelete}}),
       "authentifiés peut renommer ou remplacer le dossier « "},
      {tree.above, locked({{kBob, kChangeRights}}), "bob peut changer les droits du dossier « "},
      {tree.above, locked({{kBob, kChangeOwner}}), "bob peut devenir propriétaire du dossier « "},
  };
  for (const auto& refused : cases) {
    // A fresh Tree keeps the cases apart. Its paths equal those of the outer one as long as
    // temporary_directory() gives the same answer.
    Tree unsafe;
    unsafe.lists.emplace(refused.path.bytes(), refused.list);
    EXPECT_THAT(must_fail(unsafe.check()), HasSubstr(refused.told + refused.path.display() + " »"))
        << refused.told;
  }
}

TEST(ProgramPlace, RefusesWhatItCannotRead) {
  Tree tree;
  // Rights that cannot be read must end in a refusal, even for a folder above the program's own.
  tree.lists.emplace(tree.above.bytes(),
                     fail(SystemError{SystemError::Kind::PermissionDenied, 5, "Accès refusé."}));
  EXPECT_EQ(must_fail(tree.check()),
            "droits de « " + tree.above.display() + " » : Accès refusé. (os error 5)");
}

}  // namespace
}  // namespace nimbrale::service

/*
 * Decides whether the program lies where it may be installed as a service. The check climbs from
 * the program through its folder to the root, reads the access list of each place, and compares
 * the owner and the grants with the rights that are dangerous for that place's role. The first
 * place that someone untrusted could change ends the climb with a refusal.
 */
#include "service/src/program_place.h"

#include <fmt/core.h>

#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace nimbrale::service {
namespace {

using namespace platform;

enum class Role { Program, ItsFolder, FolderAbove };

struct Danger {
  AccessRight right;
  const char* action;  ///< Followed by the object's name.
};

// Creating a sub-folder above the program's own folder is left out: every user may do it in "C:\",
// and it replaces nothing.
constexpr Danger kToProgram[] = {
    {kWriteContent, "modifier le programme"},
    {kAppendContent, "modifier le programme"},
    {kDelete, "supprimer ou renommer le programme"},
    {kChangeRights, "changer les droits du programme"},
    {kChangeOwner, "devenir propriétaire du programme"},
};
constexpr Danger kToItsFolder[] = {
    {kWriteContent, "ajouter des fichiers dans le dossier"},
    // A folder named after the program and ".local" would otherwise lend it its libraries.
    {kAppendContent, "créer des sous-dossiers dans le dossier"},
    {kDeleteChildren, "remplacer les fichiers du dossier"},
    {kDelete, "renommer ou remplacer le dossier"},
    {kChangeRights, "changer les droits du dossier"},
    {kChangeOwner, "devenir propriétaire du dossier"},
};
// Adding files or sub-folders is not listed here, unlike for the program's own folder: what is new
// higher up does not sit beside the program.
constexpr Danger kToFolderAbove[] = {
    {kDeleteChildren, "renommer ou remplacer ce que contient le dossier"},
    {kDelete, "renommer ou remplacer le dossier"},
    {kChangeRights, "changer les droits du dossier"},
    {kChangeOwner, "devenir propriétaire du dossier"},
};

std::span<const Danger> dangers_for(Role role) {
  switch (role) {
    case Role::Program:
      return kToProgram;
    case Role::ItsFolder:
      return kToItsFolder;
    case Role::FolderAbove:
      return kToFolderAbove;
  }
  return {};
}

// What someone else may do there, as the start of a sentence; none when nobody else may.
std::optional<std::string> unsafe_grant(const AccessList& list, const Path& path, Role role,
                                        const Trust& is_trusted) {
  const std::string object =
      fmt::format("{} « {} »", role == Role::Program ? "programme" : "dossier", path.display());
  // The owner is judged before the grants, since an owner can give himself rights that no grant
  // shows yet.
  if (!is_trusted(list.owner)) {
    return fmt::format("{} est propriétaire du {}, et peut donc en changer les droits",
                       list.owner.name.empty() ? "un compte inconnu" : list.owner.name, object);
  }
  // A list without grants at all counts as full rights for everybody, hence all bits set. An empty
  // set of grants is the opposite case: it gives nobody anything, and the loop finds nothing.
  const std::vector<AccessGrant> everybody{{.who = {.name = "tout le monde"}, .rights = ~0U}};
  for (const AccessGrant& grant : list.grants.value_or(everybody)) {
    if (is_trusted(grant.who)) continue;
    for (const Danger& danger : dangers_for(role)) {
      // One shared bit is enough. The order of the table decides which action the message names
      // when a grant allows several.
      if ((grant.rights & danger.right) == 0) continue;
      return fmt::format("{} peut {} « {} »", grant.who.name, danger.action, path.display());
    }
  }
  return std::nullopt;
}

std::string refusal(const std::string& reason) {
  return fmt::format(
      "installation refusée : {}. Le service a tous les droits sur ce serveur : placez ses "
      "fichiers "
      "dans un dossier que seuls les administrateurs peuvent modifier, comme "
      "C:\\Program Files\\Nimbrale, et installez-le depuis là",
      reason);
}

}  // namespace

TextResult<void> check_program_place(const Path& program, const AccessReader& read,
                                     const Trust& is_trusted) {
  std::optional<Path> place = program;
  for (Role role = Role::Program; place; place = place->parent()) {
    const auto list = read(*place);
    // A place whose rights cannot be read fails the check, rather than being passed over.
    if (!list)
      return fail(fmt::format("droits de « {} » : {}", place->display(), list.error().text()));
    if (auto reason = unsafe_grant(*list, *place, role, is_trusted)) return fail(refusal(*reason));
    role = role == Role::Program ? Role::ItsFolder : Role::FolderAbove;
  }
  return {};
}

}  // namespace nimbrale::service

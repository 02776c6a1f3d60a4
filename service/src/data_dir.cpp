#include "service/src/data_dir.h"

#include <fmt/core.h>

#include "platform/src/system/file_system.h"

namespace nimbrale::service {
namespace {

using platform::FileType;
using platform::HeldFacts;
using platform::SystemError;

bool is_trusted(const HeldFacts& facts, const Trust& trust) {
  return facts.owned_by_system || trust(facts.owner_id);
}

// One level is enough: what someone else put deeper lies in a sub-folder that he made, and its
// owner shows here.
bool holds_only_trusted(const platform::Path& folder, const Trust& trust,
                        const DataDirCalls& calls) {
  const auto names = calls.list(folder);
  if (!names) return false;
  for (const std::string& name : *names) {
    const auto facts = calls.read_facts(folder / name);
    if (!facts && facts.error().kind == SystemError::Kind::NotFound) continue;
    if (!facts || !is_trusted(*facts, trust)) return false;
  }
  return true;
}

}  // namespace

platform::SystemResult<std::vector<std::string>> DataDirCalls::list_names(
    const platform::Path& folder) {
  std::vector<std::string> names;
  TRY(platform::list_directory(
      folder, [&](std::string_view name, const auto& /*info*/) { names.emplace_back(name); }));
  return names;
}

TextResult<PreparedDataDir> prepare_data_dir(const platform::Path& data_dir,
                                             const std::string& set_aside_name, const Trust& trust,
                                             const DataDirCalls& calls) {
  const auto refused = [&](const std::string& why) {
    return fail(fmt::format("dossier de données {} : {}", data_dir.display(), why));
  };
  const auto created = calls.create(data_dir);
  if (created) return PreparedDataDir{};
  if (created.error().kind != SystemError::Kind::AlreadyExists) {
    return refused("création impossible (" + created.error().text() + ")");
  }

  const auto held = calls.hold(data_dir);
  if (!held) return refused("ouverture impossible (" + held.error().text() + ")");
  const auto facts = (*held)->facts();
  if (!facts) return refused("propriétaire illisible (" + facts.error().text() + ")");

  if (is_trusted(*facts, trust)) {
    if (facts->type == FileType::Link) {
      return refused("c'est un lien vers un autre dossier, donnez un vrai dossier");
    }
    if (facts->type == FileType::Directory && holds_only_trusted(data_dir, trust, calls)) {
      PreparedDataDir kept;
      if (const auto closed = (*held)->keep_to_system(); !closed) {
        kept.rights_not_set = closed.error().text();
      }
      return kept;
    }
  }

  // Renamed through the handle, so that it is the item that was judged, and not what its maker
  // may have put at the path since, that goes.
  const platform::Path aside = data_dir.parent().value_or(platform::Path(".")) / set_aside_name;
  if (const auto moved = (*held)->rename_to(aside); !moved) {
    return refused("créé par un autre utilisateur, il n'a pas pu être mis de côté (" +
                   moved.error().text() + ")");
  }
  if (const auto made = calls.create(data_dir); !made) {
    return refused("création impossible (" + made.error().text() + ")");
  }
  return PreparedDataDir{.set_aside = aside};
}

}  // namespace nimbrale::service

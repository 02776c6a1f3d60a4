#include "service/src/data_dir.h"

#include <fmt/core.h>

namespace nimbrale::service {
namespace {

using platform::FileType;
using platform::HeldFacts;
using platform::SystemError;

bool is_trusted(const HeldFacts& facts, const Trust& trust) {
  return facts.owned_by_system || trust(facts.owner_id);
}

}  // namespace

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
    if (facts->type == FileType::Directory) {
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

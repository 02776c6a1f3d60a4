#include "service/src/data_dir_owner.h"

#include <fmt/core.h>

#include "platform/src/system/file_system.h"

namespace nimbrale::service {

using platform::FolderOwner;

TextResult<Ownership> claim_data_dir(const platform::Path& data_dir, const OwnerCalls& calls) {
  const auto refused = [&](const std::string& why) {
    return fail(fmt::format("dossier de données {} : {}", data_dir.display(), why));
  };
  // Its owner could point it elsewhere at any time: the folder that was claimed would then no
  // longer be the one written to.
  if (const auto info = platform::link_info(data_dir);
      info && info->type == platform::FileType::Link) {
    return refused("c'est un lien vers un autre dossier, donnez un vrai dossier");
  }
  const auto owner = calls.read(data_dir);
  if (!owner) return refused("propriétaire illisible (" + owner.error().text() + ")");
  if (*owner == FolderOwner::System) return Ownership::Accepted;

  const auto taken = calls.take(data_dir);
  if (!taken) {
    return refused("il appartient à un autre utilisateur et n'a pas pu lui être repris (" +
                   taken.error().text() + ")");
  }
  return Ownership::TakenOver;
}

}  // namespace nimbrale::service

/*
 * Replaces a private file by writing a draft, then moving it over the target; if either step
 * fails, the draft is removed.
 */
#include "platform/src/system/secrets.h"

#include "platform/src/system/file_system.h"
#include "platform/src/system/random.h"

namespace nimbrale::platform {

SystemResult<void> replace_private_file(const Path& path, std::string_view bytes) {
  // The draft goes in the target's own folder, since a rename must stay within one file system.
  const Path draft = path.parent().value_or(path) / (random_hex(8) + ".tmp");
  auto replaced =
      write_private_file(draft, bytes).and_then([&] { return move_replacing(draft, path); });
  if (!replaced) (void)remove_file(draft);
  return replaced;
}

}  // namespace nimbrale::platform

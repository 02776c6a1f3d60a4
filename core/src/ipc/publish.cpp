#include "core/src/ipc/publish.h"

#include "base/src/log.h"
#include "platform/src/system/file_system.h"
#include "platform/src/system/secrets.h"

namespace nimbrale::ipc {
namespace {

constexpr log::Target kLog{"nimbrale_core::ipc"};
constexpr std::chrono::milliseconds kPause{100};

// Windows refuses to replace an open file as it refuses a file that may not be replaced at all,
// and a former file already removed keeps its name while it is open.
bool may_be_held_open(const platform::SystemError& error, const platform::Path& path) {
  using Kind = platform::SystemError::Kind;
  return (error.kind == Kind::InUse || error.kind == Kind::PermissionDenied) &&
         !platform::is_directory(path);
}

}  // namespace

TextResult<void> publish_endpoint(const platform::Path& data_dir, const Endpoint& endpoint,
                                  Clock& clock) {
  const platform::Path path = endpoint_path(data_dir);
  const std::string text = endpoint_text(endpoint);
  const Clock::Instant limit = clock.monotonic() + kPublishPatience;
  for (bool first = true;; first = false) {
    const auto published = platform::replace_private_file(path, text);
    if (published) return {};
    if (!may_be_held_open(published.error(), path) || clock.monotonic() >= limit) {
      return fail(published.error().text());
    }
    if (first) {
      kLog.info("canal local : {} est ouvert par un autre programme, nouvel essai", path.display());
    }
    clock.sleep_for(kPause, {});
  }
}

}  // namespace nimbrale::ipc

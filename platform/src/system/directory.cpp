#include "platform/src/system/directory.h"

#include <optional>
#include <utility>

#include "platform/src/system/directory_hook.h"
#include "platform/src/system/path_syntax.h"

namespace nimbrale::platform {
namespace {

std::function<void(std::string_view, const Path&)>& hook() {
  static std::function<void(std::string_view, const Path&)> installed;
  return installed;
}

}  // namespace

namespace directory_hook {

std::atomic<bool> installed{false};

void call(std::string_view operation, const Path& item) {
  if (hook()) hook()(operation, item);
}

}  // namespace directory_hook

void set_directory_call_hook_for_tests(
    std::function<void(std::string_view operation, const Path& item)> hook_to_set) {
  directory_hook::installed.store(false, std::memory_order_release);
  hook() = std::move(hook_to_set);
  if (hook()) directory_hook::installed.store(true, std::memory_order_release);
}

SystemResult<Directory> Directory::open(const Path& path) {
  const std::string_view bytes = path.bytes();
  Directory reached =
      TRY(open_root(Path(std::string(bytes.substr(0, path_syntax::root_length(bytes))))));
  const auto names = path.below(reached.path_);
  if (!names) return fail(SystemError{SystemError::Kind::Other, std::nullopt, "chemin illisible"});
  for (const std::string_view name : *names) reached = TRY(reached.open_directory(name));
  reached.path_ = path;
  return reached;
}

SystemResult<Directory> Directory::open_or_create_directory(std::string_view name) const {
  auto opened = open_directory(name);
  if (opened || opened.error().kind != SystemError::Kind::NotFound) return opened;
  const auto created = create_directory(name);
  // Somebody else may have been quicker; whatever stands there now is opened as any child is.
  if (!created && created.error().kind != SystemError::Kind::AlreadyExists) {
    return fail(created.error());
  }
  return open_directory(name);
}

}  // namespace nimbrale::platform

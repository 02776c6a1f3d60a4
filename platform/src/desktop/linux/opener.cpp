/*
 * Hands addresses and files to the default programs through GIO. Paths are turned into file
 * addresses, so everything ends in `open_url`.
 */
#include "platform/src/desktop/opener.h"

#include <gio/gio.h>

#include <string>

#include "platform/src/desktop/linux/glib_helpers.h"
#include "platform/src/system/file_system.h"

namespace nimbrale::platform {
namespace {

class GioOpener final : public Opener {
 public:
  SystemResult<void> open_url(std::string_view url) override {
    g_autoptr(GError) error = nullptr;
    if (!g_app_info_launch_default_for_uri(std::string(url).c_str(), nullptr, &error)) {
      return glib_failure(error);
    }
    return {};
  }

  SystemResult<void> open_path(const Path& path) override {
    // Checked first, so that a missing path fails with the file system's own error.
    TRY(file_info(path));
    g_autoptr(GFile) file = g_file_new_for_path(path.bytes().c_str());
    g_autofree char* url = g_file_get_uri(file);
    return open_url(url);
  }

  SystemResult<void> reveal_file(const Path& file) override {
    // Opens the containing folder, with nothing selected; a path without a parent is opened
    // itself.
    return open_path(file.parent().value_or(file));
  }
};

}  // namespace

std::unique_ptr<Opener> make_opener() { return std::make_unique<GioOpener>(); }

}  // namespace nimbrale::platform

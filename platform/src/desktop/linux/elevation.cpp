/*
 * Tells from the effective user ID whether the process runs as root; a request to launch elevated
 * starts nothing and returns false.
 */
#include "platform/src/desktop/elevation.h"

#include <unistd.h>

namespace nimbrale::platform {
namespace {

class NoElevation final : public Elevation {
 public:
  bool is_administrator() override { return geteuid() == 0; }
  bool launch_elevated(const Path&, std::string_view) override { return false; }
};

}  // namespace

std::unique_ptr<Elevation> make_elevation() { return std::make_unique<NoElevation>(); }

}  // namespace nimbrale::platform

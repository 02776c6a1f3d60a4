/*
 * Renames an item and puts a link at its old name, either at once or from inside the hook that
 * directory calls go through. The hook is shared by the whole program, so one swap at a time can
 * be armed, and the destructor empties it.
 */
#include "engine/tests/link_swap.h"

#include <stdexcept>

#include "platform/src/system/directory.h"
#include "platform/testing/disk.h"

namespace nimbrale {

bool can_make_links(const TempDir& disk) {
  disk.mkdir("cible d'essai");
  const bool made = platform::test::make_link(disk.at("lien d'essai"), disk.at("cible d'essai"));
  if (made) disk.remove("lien d'essai");
  disk.remove("cible d'essai");
  return made;
}

void swap_for_link(const TempDir& disk, const std::string& rel, const std::string& target) {
  disk.rename(rel, rel + " (avant)");
  if (!platform::test::make_link(disk.at(rel), disk.at(target))) {
    throw std::runtime_error("could not make a link at " + rel);
  }
}

SwapAtCall::SwapAtCall(const TempDir& disk, std::string rel, std::string target,
                       std::string operation) {
  // `disk` is held by reference and `this` by pointer, so both must outlive the armed hook.
  platform::set_directory_call_hook_for_tests(
      [this, &disk, rel = std::move(rel), target = std::move(target),
       operation = std::move(operation)](std::string_view called, const platform::Path& item) {
        if (done_ || called != operation || item != disk.at(rel)) return;
        // Set before the swap, so that a failed swap is not tried again.
        done_ = true;
        swap_for_link(disk, rel, target);
      });
}

SwapAtCall::~SwapAtCall() { platform::set_directory_call_hook_for_tests({}); }

}  // namespace nimbrale

#pragma once

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <utility>

#include "platform/src/system/directory.h"
#include "platform/src/system/file_system.h"
#include "platform/src/system/path.h"
#include "platform/testing/disk.h"
#include "tests/support/temp_dir.h"

// What a user who can write a folder's parent may do at any moment: rename the folder and put a
// link to `victim`, which stands for a folder that he may not touch, at its name. These make it
// happen at once, or at the very moment between two of the program's calls.
namespace nimbrale {

class LinkSwap {
 public:
  LinkSwap(platform::Path folder, platform::Path moved, platform::Path victim)
      : folder_(std::move(folder)), moved_(std::move(moved)), victim_(std::move(victim)) {}
  /// The folder `rel` of `disk`, moved to `rel` with " (avant)" added.
  LinkSwap(const TempDir& disk, const std::string& rel, const std::string& victim)
      : LinkSwap(disk.at(rel), disk.at(rel + " (avant)"), disk.at(victim)) {}
  LinkSwap(const LinkSwap&) = delete;
  LinkSwap& operator=(const LinkSwap&) = delete;
  ~LinkSwap();

  /// Whether this system, and this account, can make a link at all.
  static bool possible(const TempDir& disk);

  /// A folder that does not exist yet only gets the link.
  void now();

  /// Just before the program's first call `operation` ("open_directory", "list", …) on the folder
  /// or on an item in it.
  void before(std::string operation) { arm(std::move(operation), false); }

  /// Just before the first call `operation` on the folder itself.
  void at(std::string operation) { arm(std::move(operation), true); }

  /// Whether the swap took place, so that a test shows what it meant to show.
  [[nodiscard]] bool done() const { return done_; }

 private:
  void arm(std::string operation, bool folder_only);

  platform::Path folder_;
  platform::Path moved_;
  platform::Path victim_;
  bool done_ = false;
};

inline LinkSwap::~LinkSwap() { platform::set_directory_call_hook_for_tests({}); }

inline bool LinkSwap::possible(const TempDir& disk) {
  const platform::Path spare = disk.at("lien d'essai");
  const bool made = platform::test::make_link(spare, spare);
  if (made) std::ignore = platform::remove_file(spare);
  return made;
}

inline void LinkSwap::now() {
  done_ = true;
  if (platform::link_info(folder_)) {
    ASSERT_TRUE(platform::move_without_replacing(folder_, moved_));
  }
  ASSERT_TRUE(platform::test::make_link(folder_, victim_));
}

inline void LinkSwap::arm(std::string operation, bool folder_only) {
  platform::set_directory_call_hook_for_tests(
      [this, operation = std::move(operation), folder_only](std::string_view called,
                                                            const platform::Path& item) {
        const bool concerned = folder_only ? item == folder_ : item.starts_with(folder_);
        if (!done_ && called == operation && concerned) now();
      });
}

}  // namespace nimbrale

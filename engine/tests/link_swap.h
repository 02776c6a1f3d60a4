#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "platform/src/system/directory.h"
#include "platform/src/system/file_system.h"
#include "platform/testing/disk.h"

namespace nimbrale {

/// What a user who can write a folder's parent may do at any moment: rename the folder and put a
/// link to `victim`, which stands for a folder of the system, at its name. Either at once, or just
/// before the program's first call on the folder or on an item in it of a given kind; a folder
/// that does not exist yet only gets the link.
class LinkSwap {
 public:
  LinkSwap(platform::Path folder, platform::Path moved, platform::Path victim)
      : folder_(std::move(folder)), moved_(std::move(moved)), victim_(std::move(victim)) {}
  LinkSwap(const LinkSwap&) = delete;
  LinkSwap& operator=(const LinkSwap&) = delete;
  ~LinkSwap() { platform::set_directory_call_hook_for_tests({}); }

  /// Whether this system, and this account, can make a link at all.
  static bool possible(const platform::Path& spare) {
    const bool made = platform::test::make_link(spare, spare);
    if (made) std::ignore = platform::remove_file(spare);
    return made;
  }

  void now() {
    done_ = true;
    if (platform::link_info(folder_)) {
      ASSERT_TRUE(platform::move_without_replacing(folder_, moved_));
    }
    ASSERT_TRUE(platform::test::make_link(folder_, victim_));
  }

  void before(std::string operation) {
    platform::set_directory_call_hook_for_tests(
        [this, operation = std::move(operation)](std::string_view called,
                                                 const platform::Path& item) {
          if (!done_ && called == operation && item.starts_with(folder_)) now();
        });
  }

  /// Whether the swap took place, so that a test shows what it meant to show.
  [[nodiscard]] bool done() const { return done_; }

 private:
  platform::Path folder_;
  platform::Path moved_;
  platform::Path victim_;
  bool done_ = false;
};

}  // namespace nimbrale

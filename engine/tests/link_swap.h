#pragma once

#include <string>
#include <string_view>

#include "tests/support/temp_dir.h"

// A standard user may, at any moment, rename a folder that he can write and put a link in its
// place. These make that happen at the very moment between two of the program's calls.
namespace nimbrale {

/// Whether this system, and this account, can make a link at all.
[[nodiscard]] bool can_make_links(const TempDir& disk);

/// Moves the folder `rel` aside, to `rel` with " (avant)" added, and puts in its place a link to
/// the folder `target`.
void swap_for_link(const TempDir& disk, const std::string& rel, const std::string& target);

/// Swaps the folder `rel` for a link to `target` just before the first directory call `operation`
/// ("open_directory", "list", …) on it, for as long as the object lives.
class SwapAtCall {
 public:
  SwapAtCall(const TempDir& disk, std::string rel, std::string target, std::string operation);
  SwapAtCall(const SwapAtCall&) = delete;
  SwapAtCall& operator=(const SwapAtCall&) = delete;
  ~SwapAtCall();

  [[nodiscard]] bool done() const { return done_; }

 private:
  bool done_ = false;
};

}  // namespace nimbrale

/*
 * Counts threads and descriptors as entries of directories under /proc/self.
 */
#include "platform/testing/process_census.h"

#include <stdexcept>

#include "platform/src/system/file_system.h"

namespace nimbrale::platform::test {
namespace {

std::size_t entries_of(const char* directory) {
  std::size_t count = 0;
  const auto listed = list_directory(Path(directory), [&](auto, const auto&) { ++count; });
  // A listing that fails throws, so a partial count is not returned.
  if (!listed) throw std::runtime_error(listed.error().text());
  return count;
}

}  // namespace

std::size_t thread_count() { return entries_of("/proc/self/task"); }

// Includes the descriptor that the listing itself uses.
std::size_t handle_count() { return entries_of("/proc/self/fd"); }

}  // namespace nimbrale::platform::test

#pragma once

#include <windows.h>

#include <functional>
#include <string_view>

#include "platform/src/desktop/desktop.h"
#include "platform/src/system/windows/handle.h"

namespace nimbrale::platform {

/// The first instance owns a named event, and a later one sets it. Unlike a window message, an
/// event reaches an elevated process, and it is remembered while that process is still starting.
class SingleInstance {
 public:
  SingleInstance() = default;
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;
  ~SingleInstance();

  /// `on_second_launch` runs on a thread of the system's pool.
  SystemResult<Instance> claim(std::string_view identifier, std::function<void()> on_second_launch);

 private:
  static void CALLBACK on_event(void* self, BOOLEAN timed_out);

  std::function<void()> on_second_launch_;
  Handle event_;
  HANDLE wait_ = nullptr;
};

}  // namespace nimbrale::platform

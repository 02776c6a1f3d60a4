#pragma once

#include <memory>
#include <string>

#include "platform/src/system/error.h"

namespace nimbrale::platform {

/// Starting this program when the user's session opens. The calls may come from any thread.
class Autostart {
 public:
  virtual ~Autostart() = default;

  /// False too when the entry names another copy of the program, or when the user switched it off
  /// in the system's own settings: in both cases this program would not start.
  virtual SystemResult<bool> is_enabled() = 0;

  /// Asking for the present state succeeds.
  virtual SystemResult<void> set_enabled(bool enabled) = 0;

  /// True when an entry that is switched on starts another copy of the program, which still exists.
  virtual SystemResult<bool> starts_another_copy() = 0;

  /// An entry that is switched on but names a program that no longer exists starts this copy from
  /// now on. One that names another copy, still there, is left to it: a copy run once from a
  /// download or a key must not take the session's start away from the installed one. Nothing is
  /// written where there is no entry.
  virtual SystemResult<void> follow_program() = 0;
};

/// The entry called `name` starts the running program with `argument`, one word without quotes.
std::unique_ptr<Autostart> make_autostart(std::string name, std::string argument);

}  // namespace nimbrale::platform

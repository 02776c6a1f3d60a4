/*
 * Gives `File` its Linux state, a single descriptor, and wraps one that is already open.
 */
#pragma once

#include "platform/src/system/file.h"
#include "platform/src/system/linux/descriptor.h"

namespace nimbrale::platform {

struct File::Native {
  static File adopt(Descriptor opened) {
    return File(std::make_unique<Native>(Native{std::move(opened)}));
  }

  Descriptor descriptor;
};

}  // namespace nimbrale::platform

#pragma once

#include "platform/src/system/file.h"
#include "platform/src/system/windows/handle.h"

namespace nimbrale::platform {

struct File::Native {
  static File adopt(Handle opened) {
    return File(std::make_unique<Native>(Native{std::move(opened)}));
  }

  Handle handle;
};

}  // namespace nimbrale::platform

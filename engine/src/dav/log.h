#pragma once

#include "base/src/log.h"

namespace nimbrale::dav {

inline constexpr log::Target kLog{"nimbrale_sync::dav"};

}  // namespace nimbrale::dav

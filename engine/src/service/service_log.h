/*
 * Gives the service's sources one log target to share.
 */
#pragma once

#include "base/src/log.h"

namespace nimbrale {

inline constexpr log::Target kServiceLog{"nimbrale_sync::service"};

}  // namespace nimbrale

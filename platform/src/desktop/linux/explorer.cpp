/*
 * Gives a null pointer on this system, so callers must check it before use.
 */
#include "platform/src/desktop/explorer.h"

namespace nimbrale::platform {

std::unique_ptr<Explorer> make_explorer() { return nullptr; }

}  // namespace nimbrale::platform

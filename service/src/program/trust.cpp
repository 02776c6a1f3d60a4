/*
 * Defines the program's trust as the built-in accounts, with none added.
 */
#include "service/src/trust.h"

namespace nimbrale::service {

Trust program_trust() { return Trust(); }

}  // namespace nimbrale::service
